// The main window's title and sizes.
//
//   std::string title = window_title("1.19.22");   // "Varnlo 1.19.22 - Free Market assistant"
//   std::string size = window_geometry(1080);      // "980x820": the size, never the position
//   tk.call({"wm", "title", root, title});
//   tk.call({"wm", "geometry", root, size});
#pragma once

#include <string>
#include <string_view>

namespace varn::ui {

inline constexpr int kWindowWidth = 980;
inline constexpr int kWindowMinWidth = 820;
inline constexpr int kWindowMinHeight = 640;
inline constexpr int kWindowMaxHeight = 820;
// How much of the screen's height the window leaves free.
inline constexpr int kScreenMargin = 100;

// "Varnlo " + version + " - Free Market assistant".
std::string window_title(std::string_view version);

// The screen height less the margin, kept within 640..820 pixels.
int window_height(int screen_height);

// "980x" + window_height(screen_height).
std::string window_geometry(int screen_height);

}  // namespace varn::ui
