#include "ui/tk/timer.h"

#include <tcl.h>

#include <utility>

#include "ui/tk/interp.h"

namespace varn::tk {

struct TkScheduler::Pending {
  TkScheduler* owner;
  ui::TimerId id;
  Tcl_TimerToken token;
  std::function<void()> task;
};

TkScheduler::TkScheduler(Interp& tk) : tk_(tk), life_(tk.life()) {}

TkScheduler::~TkScheduler() {
  // Tcl's timers belong to the thread, not to the interpreter: they would outlive it.
  for (auto& [id, pending] : pending_) Tcl_DeleteTimerHandler(pending->token);
}

ui::TimerId TkScheduler::after(int delay_ms, std::function<void()> task) {
  tk_.check_thread();
  const ui::TimerId id = ++last_id_;
  auto pending = std::make_unique<Pending>(Pending{this, id, nullptr, std::move(task)});
  pending->token =
      Tcl_CreateTimerHandler(delay_ms < 0 ? 0 : delay_ms, &TkScheduler::fire, pending.get());
  pending_.emplace(id, std::move(pending));
  return id;
}

void TkScheduler::cancel(ui::TimerId id) {
  tk_.check_thread();
  const auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Tcl_DeleteTimerHandler(it->second->token);
  pending_.erase(it);
}

void TkScheduler::fire(void* data) {
  auto* fired = static_cast<Pending*>(data);
  TkScheduler* self = fired->owner;
  const auto it = self->pending_.find(fired->id);
  if (it == self->pending_.end()) return;
  const std::function<void()> task = std::move(it->second->task);
  self->pending_.erase(it);  // `fired` is gone from here on
  if (self->life_.expired()) return;
  try {
    task();
  } catch (...) {
    self->tk_.report_failure("timer", std::current_exception());
  }
}

}  // namespace varn::tk
