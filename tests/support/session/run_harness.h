// Steps a run the way the window's poll loop does: tick(), then wait the session's
// poll_delay_ms() on the fake clock, then tick again. A simulated game catches up with the clock
// in `before_tick`, so it sees exactly the times at which the program would look at it.
//
//   RunHarness run(session, clock);
//   run.before_tick = [&] { game.update(); };
//   run.run_for(2.0);                   // two seconds of poll loop, or until the run ends
//   EXPECT_FALSE(session.active);
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "session/click_session.h"
#include "support/fake_clock.h"

namespace varn::testing {

class RunHarness {
 public:
  // A real timer fires a little after its delay, never before it. The fake one fires a
  // nanosecond late, so a wake-up meant for a deadline is never a rounding error short of it;
  // over minutes of polling this adds up to microseconds, far below the millisecond timelines.
  static constexpr double kTimerLateness = 1e-9;

  RunHarness(ClickSession& session, FakeClock& clock) : session_(session), clock_(clock) {}

  // Run before and after every tick.
  std::function<void()> before_tick;
  std::function<void()> after_tick;
  // Extra seconds by which the next wake-up comes late (a stalled window), used once.
  double oversleep = 0;
  // The delay returned after each tick, in order.
  std::vector<int> delays;
  int steps = 0;

  // One pass of the poll loop.
  void step() {
    if (before_tick) before_tick();
    session_.tick();
    if (after_tick) after_tick();
    const int delay_ms = session_.poll_delay_ms();
    delays.push_back(delay_ms);
    clock_.advance(delay_ms / 1000.0 + kTimerLateness + std::exchange(oversleep, 0.0));
    ++steps;
  }

  // Steps while the run is active and less than `seconds` have passed; true when the run ended.
  bool run_for(double seconds) {
    const double until = clock_.now() + seconds;
    while (session_.active && clock_.now() < until) step();
    return !session_.active;
  }

  // Steps while the run is active, `done` is false and less than `seconds` have passed; true when
  // `done` answered true.
  bool run_until(const std::function<bool()>& done, double seconds) {
    const double until = clock_.now() + seconds;
    while (session_.active && clock_.now() < until) {
      if (done()) return true;
      step();
    }
    return done();
  }

 private:
  ClickSession& session_;
  FakeClock& clock_;
};

}  // namespace varn::testing
