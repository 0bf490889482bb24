// A manual monotonic clock for tests. It starts at 1000.0 so that 0 never means "now".
//
//   FakeClock clock;
//   ClickSession session(..., clock.as_clock());
//   clock.advance(0.25);
#pragma once

#include "core/clock.h"

namespace varn::testing {

class FakeClock {
 public:
  explicit FakeClock(double start = 1000.0) : now_(start) {}
  double now() const { return now_; }
  void advance(double seconds) { now_ += seconds; }
  void set(double seconds) { now_ = seconds; }
  // A Clock reading this object; the object must outlive it.
  Clock as_clock() {
    return [this] { return now_; };
  }

 private:
  double now_;
};

}  // namespace varn::testing
