// The user-interface thread's timers, as the flows and run control see them.
//
// The window implements this on Tk's timer handlers; tests use ManualScheduler
// (tests/support/ui/manual_scheduler.h), which runs tasks when the test advances its time.
//
//   TimerId id = scheduler.after(500, [&] { save_settings(); });
//   scheduler.cancel(id);  // a pending save that is no longer wanted
#pragma once

#include <cstdint>
#include <functional>

namespace varn::ui {

// Names one pending task. 0 never names a task, so a TimerId of 0 means "nothing pending".
using TimerId = std::uint64_t;

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `task` once on the user-interface thread, no sooner than `delay_ms` milliseconds from now
  // (a negative delay counts as 0). Returns the id that cancels it.
  virtual TimerId after(int delay_ms, std::function<void()> task) = 0;

  // Drops a pending task. An id that already ran, was cancelled or is 0 is ignored.
  virtual void cancel(TimerId id) = 0;
};

}  // namespace varn::ui
