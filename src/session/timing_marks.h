// Shared arithmetic of the run's timing reports: a mark's distance from a base mark in
// milliseconds, never negative, rounded to a number of decimals (ties to even).
//
//   ms_after(100.0625, 100.0, 3) == 62.5
//   ms_after(99.0, 100.0, 3) == 0.0      // a mark before its base counts as 0
#pragma once

#include <algorithm>

#include "core/rounding.h"

namespace varn {

inline double ms_after(double mark, double base, int digits) {
  return round_to(std::max(0.0, (mark - base) * 1000.0), digits);
}

}  // namespace varn
