// A captured image: the only view of the game's screen that recognition ever reads.
//
//   ScreenFrame frame{w, h, bytes};   // rows top-down, 4 bytes a pixel: B, G, R, ignored
//   Rgb c = frame.pixel(10, 4);       // (0, 0, 0) outside the image
//
// Scanning code may read `bgra` directly: pixel (x, y) starts at (y * width + x) * 4.
//
// A frame always holds exactly width × height × 4 bytes: the constructor refuses any other count
// (ValueError), and there is no frame without its three fields. Code that paints or captures into
// `bgra` changes bytes, never their count. A moved-from frame is the empty 0 × 0 frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/geometry.h"

namespace varn {

struct ScreenFrame {
  int width;
  int height;
  std::vector<std::uint8_t> bgra;

  ScreenFrame(int frame_width, int frame_height, std::vector<std::uint8_t> bytes)
      : width(frame_width), height(frame_height), bgra(std::move(bytes)) {
    // Sides up to INT_MAX keep width × height × 4 below 2^64, so the product cannot wrap.
    if (width < 0 || height < 0 ||
        bgra.size() != static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4) {
      throw ValueError("A screen frame of " + std::to_string(width) + " by " +
                       std::to_string(height) + " pixels cannot hold " +
                       std::to_string(bgra.size()) + " bytes.");
    }
  }

  ScreenFrame(const ScreenFrame&) = default;
  ScreenFrame& operator=(const ScreenFrame&) = default;
  ScreenFrame(ScreenFrame&& other) noexcept
      : width(std::exchange(other.width, 0)),
        height(std::exchange(other.height, 0)),
        bgra(std::move(other.bgra)) {}
  ScreenFrame& operator=(ScreenFrame&& other) noexcept {
    if (this != &other) {
      width = std::exchange(other.width, 0);
      height = std::exchange(other.height, 0);
      bgra = std::move(other.bgra);
      other.bgra.clear();  // a moved-from vector is only "valid"; the empty frame needs it empty
    }
    return *this;
  }
  ~ScreenFrame() = default;

  Rgb pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bgra[at + 2], bgra[at + 1], bgra[at]};
  }

  friend bool operator==(const ScreenFrame&, const ScreenFrame&) = default;
};

}  // namespace varn
