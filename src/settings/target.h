// The captured permit: the game window it belongs to, its screen point and the window's rectangle
// at capture. A value with read-only fields: nothing changes a field of a Target once made; a moved
// window or a new capture makes a new Target, which replaces the old one whole. Equal fields mean
// equal targets, and a Target can key a hash table.
//
//   const WindowIdentity front = *desktop.foreground();
//   Target target(front, desktop.cursor(), desktop.rect(front.handle));
//   if (desktop.foreground() != target.identity()) return;
//   std::unordered_set<Target> seen{target};
#pragma once

#include <cstddef>
#include <functional>

#include "core/geometry.h"

namespace varn {

class Target {
 public:
  Target(WindowIdentity identity, Point point, WindowRect rect)
      : identity_(identity), point_(point), rect_(rect) {}

  const WindowIdentity& identity() const { return identity_; }
  // The permit's point in screen pixels.
  const Point& point() const { return point_; }
  // The game window's rectangle (left, top, right, bottom) when the permit was captured.
  const WindowRect& rect() const { return rect_; }

  friend bool operator==(const Target&, const Target&) = default;

 private:
  WindowIdentity identity_;
  Point point_;
  WindowRect rect_;
};

}  // namespace varn

template <>
struct std::hash<varn::Target> {
  std::size_t operator()(const varn::Target& t) const noexcept {
    std::size_t h = std::hash<varn::WindowIdentity>{}(t.identity());
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<varn::Point>{}(t.point()));
    const varn::WindowRect& r = t.rect();
    for (int v : {r.left, r.top, r.right, r.bottom}) mix(std::hash<int>{}(v));
    return h;
  }
};
