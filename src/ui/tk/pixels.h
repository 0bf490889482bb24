// Small RGBA pictures that the window draws itself (sidebar icons, check-box indicators), built as
// plain pixel buffers so they can be tested without a display and handed to Tk in one block.
//
//   RgbaImage dot(4, 4);                          // every pixel transparent
//   dot.fill(1, 1, 3, 3, hex_rgb("#9a4014"));     // opaque 2 x 2 square; x2 and y2 excluded
//   int count = dot.painted();                    // 4
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/geometry.h"

namespace varn::tk {

// "#rrggbb" as a colour, at compile time where the text is a constant.
constexpr Rgb hex_rgb(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not a hex digit");
  };
  if (text.size() != 7 || text[0] != '#') throw std::invalid_argument("not a #rrggbb colour");
  auto channel = [&](int i) { return digit(text[i]) * 16 + digit(text[i + 1]); };
  return Rgb{channel(1), channel(3), channel(5)};
}

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;  // 0 transparent, 255 opaque
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A width x height picture, rows top-down, 4 bytes per pixel in the order R, G, B, A.
class RgbaImage {
 public:
  RgbaImage(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // The pixel at (x, y); transparent black outside the picture.
  Rgba at(int x, int y) const;
  void set(int x, int y, Rgba pixel);

  // Paints `colour`, opaque, over x1 <= x < x2, y1 <= y < y2, cut off at the picture's edges
  // (the rectangle rule of Tk's photo `put ... -to x1 y1 x2 y2`).
  void fill(int x1, int y1, int x2, int y2, Rgb colour);

  // Number of pixels that are not fully transparent.
  int painted() const;

  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> bytes_;
};

// The sample points of a drawn segment: steps = max(|dx|, |dy|, 1), and for step = 0..steps
// (both ends) the point from + (to - from) * step / steps, each coordinate computed in floating
// point and rounded half to even.
std::vector<Point> segment_samples(Point from, Point to);

}  // namespace varn::tk
