// Screenshots of the game for the feature-table recorder: a PNG file read into a ScreenFrame.
//
//   ScreenFrame shot = read_png_screenshot("name-dialog.png");   // std::runtime_error if
//   unreadable
//
// Any PNG that libpng reads (grey or colour, palette, 8 or 16 bits, with or
// without alpha) comes out as 8-bit sRGB, B, G, R and alpha per pixel, rows top-down: the layout
// of a captured frame. Alpha is kept in the fourth byte, which recognition never reads, so a
// screenshot should be opaque.
#pragma once

#include <filesystem>

#include "desktop/screen_frame.h"

namespace varn::reference {

// Refuses images larger than 16384 pixels on a side, so a damaged header cannot ask for an
// enormous buffer.
ScreenFrame read_png_screenshot(const std::filesystem::path& path);

}  // namespace varn::reference
