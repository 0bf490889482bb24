// The images the window draws itself: the sidebar's page icons and the check-box indicators.
// The pixels are pure functions (tested without a display); the Tk steps turn them into photo
// images and the check-box style.
//
//   Photo icon = navigation_icon(tk, "Pacing");          // 24 x 24, brown lines
//   configure_visible_checkboxes(tk, style);             // style "Visible.TCheckbutton"
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ui/tk/photo.h"
#include "ui/tk/pixels.h"

namespace varn::tk {

class Interp;
class Style;

// The notebook page titles that have an icon, in the icon table's order.
inline constexpr std::array<std::string_view, 6> kNavigationIconTitles = {
    "Clicker", "Store name", "Retry popup", "Pacing", "Shortcuts", "Updates"};

// The 24 x 24 icon of the page titled `title`: its polylines in "#9a4014", 2 x 2 dots at every
// sample, transparent elsewhere. std::out_of_range naming the title for any other title (a
// sidebar label is not a page title).
RgbaImage navigation_icon_pixels(std::string_view title);

// The same as a new photo image. The image is made first; for a title without an icon it is
// deleted again and std::out_of_range is thrown.
Photo navigation_icon(Interp& tk, std::string_view title);

// One 26 x 26 check-box indicator: a transparent outer ring, a two-pixel border, the fill, and a
// white tick when selected; disabled images use the muted colours.
RgbaImage checkbox_indicator_pixels(bool selected, bool disabled = false);

// Tk names of the four indicator images.
struct CheckboxImages {
  std::string off, on, disabled_off, disabled_on;
};

// Draws the four indicators, keeps them for the interpreter's life (nothing else refers to them
// but by name), makes the image element "Varn.Indicator" of them and builds the style
// "Visible.TCheckbutton" around it: its layout, settings and state map. `style` has the "clam"
// theme selected. Returns the images' names.
CheckboxImages configure_visible_checkboxes(Interp& tk, Style& style);

}  // namespace varn::tk
