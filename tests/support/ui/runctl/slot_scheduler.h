// A scheduler that holds one pending task and allocates nothing: enough for the poll loop, which
// never has more than its next pass pending, when a test or benchmark counts allocations.
//
//   SlotScheduler timers;
//   control.begin_polling();
//   timers.run(clock);   // the clock moves by the task's delay, then the task runs
#pragma once

#include <functional>
#include <utility>

#include "support/fake_clock.h"
#include "ui/ports/scheduler.h"

namespace varn::testing {

class SlotScheduler final : public ui::Scheduler {
 public:
  ui::TimerId after(int delay_ms, std::function<void()> task) override {
    task_ = std::move(task);
    delay_ms_ = delay_ms;
    return ++id_;
  }
  void cancel(ui::TimerId) override { task_ = nullptr; }
  bool pending() const { return static_cast<bool>(task_); }

  // Moves `clock` on by the pending task's delay and runs the task.
  void run(FakeClock& clock) {
    clock.advance(delay_ms_ / 1000.0);
    std::function<void()> task = std::move(task_);
    task_ = nullptr;
    task();
  }

 private:
  std::function<void()> task_;
  int delay_ms_ = 0;
  ui::TimerId id_ = 0;
};

}  // namespace varn::testing
