#include "ui/window/window_geometry.h"

#include <algorithm>

namespace varn::ui {

std::string window_title(std::string_view version) {
  std::string title = "Varnlo ";
  title += version;
  title += " - Free Market assistant";
  return title;
}

int window_height(int screen_height) {
  return std::min(kWindowMaxHeight, std::max(kWindowMinHeight, screen_height - kScreenMargin));
}

std::string window_geometry(int screen_height) {
  return std::to_string(kWindowWidth) + "x" + std::to_string(window_height(screen_height));
}

}  // namespace varn::ui
