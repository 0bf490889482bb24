// Small value types shared by every layer: screen points, window rectangles, colours and the
// identity of a window.
#pragma once

#include <cstdint>
#include <functional>

namespace varn {

// An (x, y) pair of integer pixels: screen points, or frame-relative points whose (0, 0) is the
// top-left pixel of a capture.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A window's outer rectangle as GetWindowRect reports it: right and bottom are exclusive.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // In 64 bits: the system may report any ints, and their difference need not fit an int.
  std::int64_t width() const { return std::int64_t{right} - left; }
  std::int64_t height() const { return std::int64_t{bottom} - top; }
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// A colour as (r, g, b). Channels are int so that differences between colours are signed.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The game window as (window handle, owning process id). Equal identities mean the same live
// window: a handle that Windows reused for another process's window has another pid.
struct WindowIdentity {
  std::uintptr_t handle = 0;
  std::uint32_t pid = 0;
  friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

}  // namespace varn

template <>
struct std::hash<varn::Point> {
  std::size_t operator()(const varn::Point& p) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t(std::uint32_t(p.x)) << 32) |
                                      std::uint32_t(p.y));
  }
};

template <>
struct std::hash<varn::WindowIdentity> {
  std::size_t operator()(const varn::WindowIdentity& w) const noexcept {
    return std::hash<std::uintptr_t>{}(w.handle) * 31u + w.pid;
  }
};
