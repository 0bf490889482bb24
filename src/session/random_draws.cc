#include "session/random_draws.h"

#include <algorithm>
#include <random>

namespace varn {
namespace {

// Only the user-interface thread draws, but a per-thread generator costs nothing and keeps any
// other caller safe.
std::mt19937_64& generator() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

}  // namespace

double uniform_real(double low, double high) {
  if (high < low) std::swap(low, high);
  if (low == high) return low;
  return std::uniform_real_distribution<double>(low, high)(generator());
}

std::int64_t uniform_integer(std::int64_t low, std::int64_t high) {
  if (high < low) std::swap(low, high);
  return std::uniform_int_distribution<std::int64_t>(low, high)(generator());
}

}  // namespace varn
