// The results the background update workers hand to the user-interface thread: a first-in
// first-out queue without bound that any thread may put into and only the user-interface thread
// takes from, never waiting.
//
//   events.put({"checked", manifest});   // a worker thread
//   // The update pump, on the UI thread:
//   while (std::optional<UpdateEvent> event = events.take()) handle(*event);
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"

namespace varn::ui {

// ("checked", a manifest or null), ("error", text), ("installed", result), ("install_error", text).
struct UpdateEvent {
  std::string kind;
  Json value;
  friend bool operator==(const UpdateEvent&, const UpdateEvent&) = default;
};

class UpdateEvents {
 public:
  void put(UpdateEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // The oldest event, or nullopt at once when there is none.
  std::optional<UpdateEvent> take() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    UpdateEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<UpdateEvent> events_;
};

}  // namespace varn::ui
