// The results the background update workers hand to the user-interface thread, as typed values,
// and the queue that carries them: first in, first out, without bound; any thread may put into
// it and only the user-interface thread takes from it, never waiting.
//
//   events.put(UpdateChecked{manifest});   // a worker thread
//   // The update pump, on the UI thread:
//   while (std::optional<UpdateMessage> message = events.take()) handle(*message);
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/json.h"

namespace varn::ui {

// The check worker's answer: the manifest of a newer release, or none (an empty mapping also
// means nothing newer).
struct UpdateChecked {
  std::optional<Json> manifest;
  friend bool operator==(const UpdateChecked&, const UpdateChecked&) = default;
};
// The check worker's failure: a complete update status line, shown as it is.
struct UpdateCheckFailed {
  std::string status_line;
  friend bool operator==(const UpdateCheckFailed&, const UpdateCheckFailed&) = default;
};
// The install worker's success: the installer's result, never read.
struct UpdateInstalled {
  Json result;
  friend bool operator==(const UpdateInstalled&, const UpdateInstalled&) = default;
};
// The install worker's failure: the error's text alone.
struct UpdateInstallFailed {
  std::string error;
  friend bool operator==(const UpdateInstallFailed&, const UpdateInstallFailed&) = default;
};
using UpdateMessage =
    std::variant<UpdateChecked, UpdateCheckFailed, UpdateInstalled, UpdateInstallFailed>;

class UpdateEvents {
 public:
  void put(UpdateMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  // The oldest message, or nullopt at once when there is none.
  std::optional<UpdateMessage> take() {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    UpdateMessage message = std::move(messages_.front());
    messages_.pop_front();
    return message;
  }
  bool empty() const {
    std::lock_guard lock(mutex_);
    return messages_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<UpdateMessage> messages_;
};

}  // namespace varn::ui
