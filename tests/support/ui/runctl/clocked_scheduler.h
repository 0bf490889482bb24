// The manual scheduler with a fake monotonic clock that follows it: before each task runs, the
// clock is set to the task's due time (plus a nanosecond, as a real timer fires a little late and
// never early), and an optional hook lets a simulated game catch up first.
//
//   FakeClock clock;                       // 1000.0 at scheduler time 0
//   ClockedScheduler timers(clock);
//   timers.before_task = [&] { game.update(); };
//   timers.advance(15);                    // clock reads 1000.015 while the task runs
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "support/fake_clock.h"
#include "support/ui/manual_scheduler.h"
#include "ui/ports/scheduler.h"

namespace varn::testing {

class ClockedScheduler final : public ui::Scheduler {
 public:
  static constexpr double kTimerLateness = 1e-9;

  explicit ClockedScheduler(FakeClock& clock) : clock_(clock), base_(clock.now()) {}

  ui::TimerId after(int delay_ms, std::function<void()> task) override {
    return timers.after(delay_ms, [this, task = std::move(task)] {
      sync();
      if (before_task) before_task();
      task();
    });
  }
  void cancel(ui::TimerId id) override { timers.cancel(id); }

  // Runs every task due within `ms`; the clock ends at the new time. A task's error leaves here
  // with the clock at that task's time.
  void advance(std::int64_t ms) {
    timers.advance(ms);
    sync();
  }
  // Runs the next task (and any due at the same time); false when nothing is pending.
  bool run_next() {
    const bool ran = timers.run_next();
    sync();
    return ran;
  }
  std::int64_t now_ms() const { return timers.now_ms(); }

  test::ManualScheduler timers;
  std::function<void()> before_task;

 private:
  void sync() { clock_.set(base_ + timers.now_ms() / 1000.0 + kTimerLateness); }

  FakeClock& clock_;
  double base_;
};

}  // namespace varn::testing
