// The user-interface thread's timers on Tk's event loop (Tcl_CreateTimerHandler).
//
//   TkScheduler timers(tk);
//   ui::TimerId poll = timers.after(15, [&] { poll_once(); });
//   timers.cancel(poll);
//
// A task runs once, from the event loop, on the interpreter's thread; an exception it throws goes
// to the callback-error chain and the loop goes on. A cancelled task never runs, and the
// scheduler's end cancels every task still pending.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

#include "ui/ports/scheduler.h"

namespace varn::tk {

class Interp;

class TkScheduler final : public ui::Scheduler {
 public:
  explicit TkScheduler(Interp& tk);
  ~TkScheduler() override;
  TkScheduler(const TkScheduler&) = delete;
  TkScheduler& operator=(const TkScheduler&) = delete;

  ui::TimerId after(int delay_ms, std::function<void()> task) override;
  void cancel(ui::TimerId id) override;

  std::size_t pending() const { return pending_.size(); }

 private:
  struct Pending;
  static void fire(void* pending);

  Interp& tk_;
  std::weak_ptr<void> life_;
  ui::TimerId last_id_ = 0;
  std::unordered_map<ui::TimerId, std::unique_ptr<Pending>> pending_;
};

}  // namespace varn::tk
