// A captured image: the only view of the game's screen that recognition ever reads.
//
//   ScreenFrame frame{w, h, bytes};   // rows top-down, 4 bytes a pixel: B, G, R, ignored
//   Rgb c = frame.pixel(10, 4);       // (0, 0, 0) outside the image
//
// Scanning code may read `bgra` directly: pixel (x, y) starts at (y * width + x) * 4.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.h"

namespace varn {

struct ScreenFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  Rgb pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bgra[at + 2], bgra[at + 1], bgra[at]};
  }

  friend bool operator==(const ScreenFrame&, const ScreenFrame&) = default;
};

}  // namespace varn
