// The factors a stored feature is tried at around a measured scale s: 0.985 s, s, 1.015 s and
// the nearest eighth round(8 s) / 8, equal values merged, ascending.
//
//   scale_factors(1.0)    == {0.985, 1.0, 1.015}
//   scale_factors(1.0625) == {1.0, 1.0465625, 1.0625, 1.0784375}
#pragma once

#include <vector>

namespace varn {

std::vector<double> scale_factors(double scale);

// round(v) of the recognisers: the nearest integer, halves to the even neighbour.
int round_coordinate(double v);

}  // namespace varn
