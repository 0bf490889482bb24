// The factors a stored feature is tried at around a measured scale s: 0.985 s, s, 1.015 s and
// the nearest eighth round(8 s) / 8, equal values merged, ascending.
//
//   std::vector<double> f = scale_factors(1.0);   // {0.985, 1.0, 1.015}
//   f = scale_factors(1.0625);                    // {1.0, 1.0465625, 1.0625, 1.0784375}
#pragma once

#include <vector>

namespace varn {

std::vector<double> scale_factors(double scale);

// The largest pixel offset round_coordinate gives: far outside every frame (captures are at most
// 4096 x 2304), yet small enough that a frame coordinate plus a few such offsets fits an int.
inline constexpr int kMaxCoordinateOffset = 1 << 24;

// round(v) of the recognisers: the nearest integer, halves to the even neighbour. The range is
// checked before the conversion: a value beyond ±kMaxCoordinateOffset gives that bound with its
// sign, and NaN gives +kMaxCoordinateOffset, so every such point lies outside the frame.
int round_coordinate(double v);

}  // namespace varn
