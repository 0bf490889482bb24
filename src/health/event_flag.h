// A one-shot flag: set once, never cleared, readable without blocking and waitable with a
// time-out (the monitor's "closed").
//
//   EventFlag closed;
//   while (!closed.wait_for(1.0)) step();   // another thread: closed.set();
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varn {

class EventFlag {
 public:
  EventFlag() = default;
  EventFlag(const EventFlag&) = delete;
  EventFlag& operator=(const EventFlag&) = delete;

  void set() {
    {
      std::lock_guard lock(mutex_);
      set_.store(true);
    }
    changed_.notify_all();
  }
  bool is_set() const { return set_.load(); }

  // Waits up to `seconds` for the flag; returns whether it is set. A set flag returns at once.
  bool wait_for(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return set_.load(); });
  }

 private:
  std::atomic<bool> set_{false};
  std::mutex mutex_;  // pairs the store with the waits, so no wake-up is lost
  std::condition_variable changed_;
};

}  // namespace varn
