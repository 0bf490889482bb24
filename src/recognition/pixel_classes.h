// The four colour classes every recogniser reads the game's pixels with.
//
//   if (white_pixel(frame.pixel(x, y))) ++text;   // dialog header text
//   static_assert(orange_pixel({238, 130, 40}));  // a button
//
// Channels are ints, so every difference below is signed: r - g is negative when g is larger,
// never a wrapped-around byte. Black, the colour of every position outside a frame, belongs to
// none of the classes.
#pragma once

#include <algorithm>

#include "core/geometry.h"

namespace varn {

// The blue of a dialog panel. The only class with inclusive bounds.
constexpr bool blue_pixel(Rgb c) {
  return c.r >= 20 && c.r <= 150 && c.g >= 85 && c.b >= 125 && c.b - c.r >= 45 && c.g - c.r >= 20;
}

// Dialog text: bright and nearly grey.
constexpr bool white_pixel(Rgb c) {
  const int lo = std::min({c.r, c.g, c.b});
  const int hi = std::max({c.r, c.g, c.b});
  return lo > 180 && hi - lo < 65;
}

// The label text of the player's own store window.
constexpr bool owner_label_pixel(Rgb c) {
  return c.r > 185 && c.g > 175 && c.b > 110 && c.r - c.g < 50;
}

// The orange of the game's buttons.
constexpr bool orange_pixel(Rgb c) { return c.r > 170 && c.g > 75 && c.g < 190 && c.r > c.b + 70; }

}  // namespace varn
