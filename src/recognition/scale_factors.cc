#include "recognition/scale_factors.h"

#include <algorithm>
#include <cmath>

#include "core/rounding.h"

namespace varn {

std::vector<double> scale_factors(double scale) {
  std::vector<double> f = {scale * 0.985, scale, scale * 1.015, round_even(scale * 8) / 8};
  std::sort(f.begin(), f.end());
  f.erase(std::unique(f.begin(), f.end()), f.end());
  return f;
}

int round_coordinate(double v) {
  constexpr double kBound = kMaxCoordinateOffset;
  if (!(v > -kBound)) return std::isnan(v) ? kMaxCoordinateOffset : -kMaxCoordinateOffset;
  if (!(v < kBound)) return kMaxCoordinateOffset;
  return static_cast<int>(round_even(v));
}

}  // namespace varn
