// Time sources. Run objects take a Clock (monotonic seconds) so tests can drive them with a fake
// clock; wall time is a separate injected function, used only for records people read.
//
//   Clock now = monotonic_clock();
//   double started = now();
#pragma once

#include <chrono>
#include <functional>

namespace varn {

// Monotonic seconds (std::chrono::steady_clock); only differences are meaningful.
using Clock = std::function<double()>;

// Wall time as the system reports it.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

Clock monotonic_clock();

}  // namespace varn
