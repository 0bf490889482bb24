// What the check of thread starts (tests/health/thread_starts.cmake) must refuse: a thread made
// and let go outside the owner of the program's threads. Never compiled.
#pragma once

#include <thread>

inline void start_uncounted_worker() {
  std::thread worker([] {});
  worker.detach();
}
