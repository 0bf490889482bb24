// A value that one thread replaces whole while others read it: readers get an immutable copy
// that stays valid however often the value is replaced afterwards.
//
//   Published<Json> stack{Json::array()};
//   stack.store(Json::array({frame}));            // a new list, never an edit of the old one
//   std::shared_ptr<const Json> seen = stack.load();
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace varn {

template <class T>
class Published {
 public:
  explicit Published(T value) : value_(std::make_shared<const T>(std::move(value))) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  std::shared_ptr<const T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void store(T value) {
    std::shared_ptr<const T> next = std::make_shared<const T>(std::move(value));
    std::lock_guard lock(mutex_);
    value_.swap(next);
    // `next` now holds the old value; it is released after the lock.
  }

 private:
  // Held only to copy or swap one pointer: never while anything else runs.
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
};

}  // namespace varn
