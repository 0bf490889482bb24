#include "ui/tk/pixels.h"

#include <algorithm>
#include <cstdlib>

#include "core/rounding.h"

namespace varn::tk {

RgbaImage::RgbaImage(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      bytes_(std::size_t(width_) * std::size_t(height_) * 4, 0) {}

Rgba RgbaImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
  return Rgba{bytes_[i], bytes_[i + 1], bytes_[i + 2], bytes_[i + 3]};
}

void RgbaImage::set(int x, int y, Rgba pixel) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
  bytes_[i] = pixel.r;
  bytes_[i + 1] = pixel.g;
  bytes_[i + 2] = pixel.b;
  bytes_[i + 3] = pixel.a;
}

void RgbaImage::fill(int x1, int y1, int x2, int y2, Rgb colour) {
  const Rgba pixel{std::uint8_t(colour.r), std::uint8_t(colour.g), std::uint8_t(colour.b), 255};
  for (int y = std::max(0, y1); y < std::min(height_, y2); ++y) {
    for (int x = std::max(0, x1); x < std::min(width_, x2); ++x) set(x, y, pixel);
  }
}

int RgbaImage::painted() const {
  int n = 0;
  for (std::size_t i = 3; i < bytes_.size(); i += 4) n += bytes_[i] != 0;
  return n;
}

std::vector<Point> segment_samples(Point from, Point to) {
  const int dx = to.x - from.x;
  const int dy = to.y - from.y;
  const int steps = std::max({std::abs(dx), std::abs(dy), 1});
  std::vector<Point> out;
  out.reserve(std::size_t(steps) + 1);
  for (int step = 0; step <= steps; ++step) {
    // The integer product divided in floating point, then halves to even: (12, 3) to (20, 10)
    // gives y = 6.5 at step 4, drawn at 6.
    const double x = from.x + double(dx * step) / steps;
    const double y = from.y + double(dy * step) / steps;
    out.push_back(Point{int(round_even(x)), int(round_even(y))});
  }
  return out;
}

}  // namespace varn::tk
