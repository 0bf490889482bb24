#include "recognition/scan_options.h"

namespace varn {

int miss_budget(int n, double threshold) {
  int budget = -1;
  for (int misses = 0; misses <= n; ++misses) {
    if (static_cast<double>(n - misses) / static_cast<double>(n) >= threshold) budget = misses;
  }
  return budget;
}

}  // namespace varn
