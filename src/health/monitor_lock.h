// The monitor's way of taking its locks: an ordinary wait, except on a thread that is ending
// the process (the terminate hook), where the wait is bounded and a lock still held after it
// fails the step with OsError instead of hanging the end of the process.
#pragma once

#include <chrono>
#include <mutex>

#include "core/error.h"

namespace varn::detail {

inline constexpr std::chrono::milliseconds kFinalLockWait{1000};

// Set by the terminate hook on its own thread for the time it records the failure.
inline thread_local bool bounded_lock_waits = false;

class MonitorLock {
 public:
  explicit MonitorLock(std::timed_mutex& mutex) : mutex_(mutex) {
    if (!bounded_lock_waits) {
      mutex_.lock();
    } else if (!mutex_.try_lock_for(kFinalLockWait)) {
      throw OsError("The health monitor is busy.");
    }
  }
  ~MonitorLock() { mutex_.unlock(); }
  MonitorLock(const MonitorLock&) = delete;
  MonitorLock& operator=(const MonitorLock&) = delete;

 private:
  std::timed_mutex& mutex_;
};

}  // namespace varn::detail
