// A Scheduler whose time moves only when the test says so.
//
//   ManualScheduler timers;
//   timers.after(500, save);
//   timers.advance(499);  // nothing runs
//   timers.advance(1);    // save runs
//
// Tasks run in order of their due time, ties in the order they were scheduled. A task scheduled
// while another runs is due relative to the time at which it was scheduled, and runs within the
// same advance() if it falls due before the advance ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "ui/ports/scheduler.h"

namespace varn::test {

class ManualScheduler final : public ui::Scheduler {
 public:
  ui::TimerId after(int delay_ms, std::function<void()> task) override {
    const ui::TimerId id = ++last_id_;
    const std::int64_t due = now_ms_ + (delay_ms < 0 ? 0 : delay_ms);
    tasks_.emplace(std::make_pair(due, id), std::move(task));
    return id;
  }

  void cancel(ui::TimerId id) override {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
      if (it->first.second == id) {
        tasks_.erase(it);
        return;
      }
    }
  }

  // Moves time forward by `ms`, running every task that falls due on the way.
  void advance(std::int64_t ms) {
    const std::int64_t end = now_ms_ + ms;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
      auto node = tasks_.extract(tasks_.begin());
      now_ms_ = node.key().first;
      node.mapped()();
    }
    now_ms_ = end;
  }

  // Runs the tasks due now (delay 0 included), without moving time.
  void run_due() { advance(0); }

  // Moves time to the next pending task and runs it (and any due at the same time); false when
  // nothing is pending.
  bool run_next() {
    if (tasks_.empty()) return false;
    advance(tasks_.begin()->first.first - now_ms_);
    return true;
  }

  std::size_t pending() const { return tasks_.size(); }
  bool is_pending(ui::TimerId id) const {
    for (const auto& [key, task] : tasks_) {
      if (key.second == id) return true;
    }
    return false;
  }
  std::int64_t now_ms() const { return now_ms_; }

 private:
  std::int64_t now_ms_ = 0;
  ui::TimerId last_id_ = 0;
  std::map<std::pair<std::int64_t, ui::TimerId>, std::function<void()>> tasks_;
};

}  // namespace varn::test
