// What a Tk window shows on the X display, as pixels and as a PNG in the build folder.
//
//   show(tk, top);                                  // mapped, laid out and drawn
//   tk::RgbaImage shot = screenshot(tk, top);       // XGetImage of the window
//   write_png(shot, "check_boxes");                 // <build>/screenshots/check_boxes.png
#pragma once

#include <filesystem>
#include <string_view>

#include "ui/tk/interp.h"
#include "ui/tk/pixels.h"
#include "ui/tk/widget.h"

namespace varn::test {

// Maps `toplevel` at the top-left of the screen and runs the event loop until it is viewable and
// every pending redraw is done.
void show(tk::Interp& tk, const tk::Widget& toplevel);

// The window's pixels as the X server holds them now (opaque), after Tk's drawing is flushed.
tk::RgbaImage screenshot(tk::Interp& tk, const tk::Widget& window);

// The area of `widget` inside `shot` of its toplevel `top`.
tk::RgbaImage crop_to(const tk::RgbaImage& shot, tk::Interp& tk, const tk::Widget& top,
                      const tk::Widget& widget);

// Moves the X pointer over `widget`, at (x, y) inside it, and lets Tk process the crossing.
void move_pointer(tk::Interp& tk, const tk::Widget& widget, int x, int y);

// Pixel helpers for probing screenshots.
// The colour that covers most pixels: a widget's background where its text is small.
Rgb dominant_colour(const tk::RgbaImage& image);
// How many pixels are exactly `colour`.
int count_colour(const tk::RgbaImage& image, Rgb colour);
// `image` drawn over an opaque `background`, as Tk draws a photo whose pixels are opaque or
// fully transparent.
tk::RgbaImage over(const tk::RgbaImage& image, Rgb background);
// Each pixel as a factor x factor square, for a reviewer's eyes.
tk::RgbaImage enlarged(const tk::RgbaImage& image, int factor);

// Writes `image` as <build folder>/screenshots/<name>.png and returns that path.
std::filesystem::path write_png(const tk::RgbaImage& image, std::string_view name);

}  // namespace varn::test
