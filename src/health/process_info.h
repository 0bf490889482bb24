// Facts about this program's own process that the health monitor reports: its process id and
// the number of its live threads.
//
//   ProgramThread worker = start_program_thread([] { ... });  // counted while its body runs
//   worker.detach();
//   live_program_threads();  // 1 (the main thread) + the started threads still running
//
//   {
//     SuppressedThreadStarts quiet;        // the hidden render check: no thread may run
//     start_program_thread([] { ... });    // starts nothing; the handle acts as never started
//   }                                      // thread starts work again
//
// The thread count is the program's own view, not the operating system's: threads that system
// libraries start behind the program's back are not counted, so a leak of our own threads shows
// as a growing number and nothing else does.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

namespace varn {

// The handle of a thread that start_program_thread started, or of one that it did not start
// because starts were suppressed: such a handle behaves as a thread that is never started
// (joinable() is false, join() and detach() do nothing), so code that stops its threads neither
// blocks nor throws.
class ProgramThread {
 public:
  ProgramThread() = default;
  explicit ProgramThread(std::thread thread) : thread_(std::move(thread)) {}

  bool joinable() const noexcept { return thread_.joinable(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  void detach() {
    if (thread_.joinable()) thread_.detach();
  }

 private:
  std::thread thread_;
};

// Starts `body` on a new thread that counts as live from this call until `body` returns (or
// throws). An exception that leaves `body` goes to the thread error handler (health/hooks.h)
// with the chain it was raised at, and the thread ends normally. The caller joins or detaches
// the returned thread as it would any std::thread. While starts are suppressed it starts
// nothing, drops `body` unrun and returns a never-started handle.
ProgramThread start_program_thread(std::function<void()> body);

// The one gate of thread starts. While an object of this class lives, start_program_thread
// starts no thread; its end restores the starts as they were (nested scopes nest). Made and ended
// on the main thread, before the code whose threads it suppresses runs.
class SuppressedThreadStarts {
 public:
  SuppressedThreadStarts();
  ~SuppressedThreadStarts();
  SuppressedThreadStarts(const SuppressedThreadStarts&) = delete;
  SuppressedThreadStarts& operator=(const SuppressedThreadStarts&) = delete;
};

// The main thread plus every thread of start_program_thread whose body has not ended.
std::int64_t live_program_threads();

// This process's id as the operating system knows it.
std::int64_t current_process_id();

}  // namespace varn
