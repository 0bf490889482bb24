// Facts about this program's own process that the health monitor reports (its process id and the
// number of its live threads), and the one owner of every thread the program starts.
//
//   ProgramThread install = start_program_thread(AtExit::kJoin, [] { /* writes files */ });
//   start_program_thread(AtExit::kAbandon, [] { /* only talks to the network */ });
//   live_program_threads();  // 1 (the main thread) + the started threads still running
//   install.join();
//
//   {
//     SuppressedThreadStarts quiet;                // the hidden render check: no thread may run
//     start_program_thread(AtExit::kJoin, [] {});  // starts nothing; the handle reads as ended
//   }                                              // thread starts work again
//
//   // After the main loop, once the owners of joined threads have told them to stop (the
//   // streams are flushed before the _Exit):
//   if (end_program_threads() == ThreadsAtExit::kAbandonedRunning) std::_Exit(0);
//
// Every thread of the program starts here: nothing else constructs or detaches a std::thread
// (a test of the build checks the sources for it). A thread counts as live from its start until
// its last instruction, after its body and everything the body captured have been destroyed.
// The count is the program's own view, not the operating system's: threads that system
// libraries start behind the program's back are not counted, so a leak of our own threads shows
// as a growing number and nothing else does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace varn {

// How the end of the process treats a program thread, said once, when it starts.
enum class AtExit {
  // The process ends only after it: its owner joins it (it writes files, or it uses its owner's
  // memory), and the end of the process waits for any that is left.
  kJoin,
  // Network only, nothing of its own to save: the end of the process never waits for it. An end
  // that finds one still running leaves with _Exit, so no exit-time destructor of a library runs
  // under it; one that has ended is joined like any other.
  kAbandon,
};

namespace detail {
struct ProgramThreadRecord;
}

// The handle of a thread that start_program_thread started, or of one that it did not start
// because starts were suppressed or refused: such a handle behaves as a thread that has already
// ended, so code that stops its threads neither blocks nor throws. Movable, not copyable.
//
// A thread may hold its own handle (a job that keeps its handle, whose last reference the thread
// itself drops): joined, moved over or destroyed on that thread, the handle returns at once,
// since the thread cannot wait for its own end. The thread is still waited for by the end of the
// program's threads, and joined by the owner once it has ended.
class ProgramThread {
 public:
  ProgramThread() = default;
  explicit ProgramThread(std::shared_ptr<detail::ProgramThreadRecord> record)
      : record_(std::move(record)) {}
  ProgramThread(ProgramThread&&) noexcept = default;
  // Joins the thread this handle held first (a kJoin one), unless this runs on that thread.
  ProgramThread& operator=(ProgramThread&& other) noexcept;
  // Joins a kJoin thread that nobody joined, unless this runs on that thread.
  ~ProgramThread();

  // Whether a thread was started (false while starts were suppressed).
  bool started() const noexcept { return record_ != nullptr; }
  // Whether its body, or the destruction of what the body captured, may still run.
  bool running() const noexcept;
  // Waits until a kJoin thread has ended. An abandoned or never-started thread is never waited
  // for, nor is the thread this call runs on: the call returns at once.
  void join();

 private:
  std::shared_ptr<detail::ProgramThreadRecord> record_;
};

// Starts `body` on a new thread that counts as live from this call until `body` has returned
// (or thrown) and has been destroyed with everything it captured. An exception that leaves
// `body` goes to the thread error handler (health/hooks.h) with the chain it was raised at, and
// the thread ends normally. While starts are suppressed, and while they are refused after the
// end of the program's threads (end_program_threads), it starts nothing, drops `body` unrun and
// returns a never-started handle. Throws std::system_error when the system refuses a thread.
// Threads that ended earlier are joined here first, so ended threads never pile up.
ProgramThread start_program_thread(AtExit at_exit, std::function<void()> body);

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

// Whether start_program_thread would start a thread now: false while starts are suppressed or
// refused after the end (end_program_threads). Exact on the main thread, which alone makes and
// ends the suppressing scopes and runs the end, so code there can ask before it changes anything
// for a thread it would not get.
bool program_thread_starts_allowed();

enum class ThreadsAtExit {
  kAllEnded,          // every program thread has ended and is joined: return from main
  kAbandonedRunning,  // an abandoned thread still runs: leave with _Exit
};

// The end of the program's threads, on the main thread after the main loop, once every owner of
// a kJoin thread has told it to stop: waits for every kJoin thread, joins every abandoned thread
// that has ended and tells whether one still runs.
//
// It waits for every kJoin thread, whenever it started: one that a program thread starts while
// the end is already waiting is waited for as well, until no kJoin thread is left. Its answer and
// every start are ordered under one lock, so no kJoin thread starts behind the answer. Once it
// has answered kAbandonedRunning (the process leaves with _Exit next), starts are refused as
// while suppressed, so nothing new runs while the process leaves; an end that answers kAllEnded
// lifts the refusal (nothing runs then, and a test program may go on starting threads). Called
// on a program thread, it neither waits for nor counts that thread.
ThreadsAtExit end_program_threads();

// The main thread plus every thread of start_program_thread that has not reached its last
// instruction.
std::int64_t live_program_threads();

// This process's id as the operating system knows it.
std::int64_t current_process_id();

}  // namespace varn
