// The session's default random choices: uniform draws from one process-wide generator seeded from
// the system's entropy source. Tests put scripted draws in their place.
//
//   session.pick_rate = uniform_real;      // (low, high) -> real in [low, high]
//   session.pick_break = uniform_integer;  // (low, high) -> integer in [low, high], both included
#pragma once

#include <cstdint>

namespace varn {

// A real number drawn uniformly between `low` and `high` (either order).
double uniform_real(double low, double high);

// An integer drawn uniformly from `low` to `high`, both included (either order).
std::int64_t uniform_integer(std::int64_t low, std::int64_t high);

}  // namespace varn
