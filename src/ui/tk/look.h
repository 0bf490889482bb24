// The window's look: its palette, its one font family and the themed styles, set once on the
// root window before any widget exists.
//
//   tk::Interp tk;
//   tk::configure_window_look(tk);   // root background, "clam", every named style, check boxes
//   page.child("ttk::button", {{"-style", "Primary.TButton"}, {"-text", "Start"}});
//
// Widgets then name a style and their own options only. Nothing changes the styles afterwards;
// at run time widgets only move between the named styles (Nav.TButton / Selected.Nav.TButton,
// Captured.TLabel / Missing.TLabel / Optional.TLabel).
#pragma once

#include <string_view>

#include "ui/tk/word.h"

namespace varn::tk {

class Interp;

// The family of every text of the window. Where it is not installed (Linux, Xvfb) Tk substitutes
// an installed sans-serif font.
inline constexpr std::string_view kFontFamily = "Segoe UI";

// A Tk font description in kFontFamily: {"Segoe UI" 11} or {"Segoe UI" 9 bold}.
List font(int points, bool bold = false);

namespace palette {
inline constexpr std::string_view kSurface = "#f6efd9";  // root window, pages, sidebar
inline constexpr std::string_view kCard = "#fffbef";     // cards and the status card
inline constexpr std::string_view kText = "#493322";     // body text
inline constexpr std::string_view kMutedText = "#75624a";
inline constexpr std::string_view kHeader = "#284b54";  // header band
inline constexpr std::string_view kWhite = "#ffffff";
inline constexpr std::string_view kBrandMutedText = "#eee0bd";
inline constexpr std::string_view kAccent = "#b64b13";  // primary buttons, focus borders
inline constexpr std::string_view kAccentActive = "#963b0d";
inline constexpr std::string_view kAccentDisabled = "#c9ad8d";
inline constexpr std::string_view kButton = "#ead9b4";
inline constexpr std::string_view kButtonActive = "#f2c989";
inline constexpr std::string_view kFocus = "#854014";      // focus ring, current page text
inline constexpr std::string_view kHighlight = "#ffe2a7";  // current page, pointer over nav
inline constexpr std::string_view kNavText = "#6b5944";
inline constexpr std::string_view kTab = "#e8dcc0";
inline constexpr std::string_view kField = "#fffdf6";  // entry, spinbox, combobox
inline constexpr std::string_view kStop = "#fbe4e8";
inline constexpr std::string_view kStopText = "#a1253c";
inline constexpr std::string_view kCaptured = "#dcfce7";
inline constexpr std::string_view kCapturedText = "#166534";
inline constexpr std::string_view kMissing = "#fee2e2";
inline constexpr std::string_view kMissingText = "#991b1b";
inline constexpr std::string_view kOptional = "#eee3c8";  // also a check box under pointer
}  // namespace palette

// Sets the root window's background, selects the "clam" theme and makes every style of the
// window, the check-box style included, in a fixed order (the theme first: Tk keeps settings per
// theme). Run once per root, before the first widget.
void configure_window_look(Interp& tk);

}  // namespace varn::tk
