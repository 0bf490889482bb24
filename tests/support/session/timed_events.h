// The simulated game's clock-driven changes: events scheduled for a time and applied, earliest
// first, once the fake clock reaches them.
//
//   TimedEvents<Pending> pending;
//   pending.schedule({now + 0.2, Pending::What::kPopup});
//   if (pending.apply_due(clock.now(), [&](const Pending& e) { ... })) repaint();
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace varn::testing {

// `Event` has a `double at`. Events due at the same time are applied in scheduling order.
template <typename Event>
class TimedEvents {
 public:
  void schedule(Event event) { events_.push_back(std::move(event)); }

  bool empty() const { return events_.empty(); }

  template <typename Predicate>
  bool any(Predicate predicate) const {
    return std::any_of(events_.begin(), events_.end(), predicate);
  }

  // Applies every event due by `now`, earliest first, and tells whether any was applied. `apply`
  // may schedule further events: a new one joins the back and waits for the next call unless no
  // other event is left ahead of it.
  template <typename Apply>
  bool apply_due(double now, Apply apply) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    bool applied = false;
    while (!events_.empty() && events_.front().at <= now) {
      const Event due = events_.front();
      events_.erase(events_.begin());
      applied = true;
      apply(due);
    }
    return applied;
  }

 private:
  std::vector<Event> events_;
};

}  // namespace varn::testing
