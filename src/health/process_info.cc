#include "health/process_info.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "health/hooks.h"

namespace varn {

namespace detail {

// One started thread, shared by the thread itself, its handle and the registry.
struct ProgramThreadRecord {
  explicit ProgramThreadRecord(AtExit at_exit_) : at_exit(at_exit_) {}

  // Joins at most once; every later call (and one on a detached thread) returns at once. A join
  // that finds the record while its start is still making the thread waits for the start, which
  // holds `mutex` from the record's registration until `thread` is assigned. Never called on the
  // record's own thread.
  void join() {
    std::lock_guard guard(mutex);
    if (thread.joinable()) thread.join();
  }
  void detach() {
    std::lock_guard guard(mutex);
    if (thread.joinable()) thread.detach();
  }

  const AtExit at_exit;
  // Cleared as the thread's last instruction. Released, so a reader that sees it cleared also
  // sees everything the body did.
  std::atomic<bool> running{true};
  // Guards `thread`. Taken before the registry's mutex wherever both are held, never after.
  std::mutex mutex;
  std::thread thread;
};

}  // namespace detail

namespace {

using Record = detail::ProgramThreadRecord;

// The record of the program thread this code runs on; null on every other thread (the main
// thread among them). Set as the thread's first instruction, before the body can hand its own
// handle anywhere, so a handle always knows when it is asked to join the thread it runs on.
thread_local const Record* current_thread_record = nullptr;

std::atomic<std::int64_t> started_threads_running{0};
// The depth of live SuppressedThreadStarts scopes; a start is suppressed while it is above 0.
std::atomic<int> suppressed_starts{0};

// Every started thread that has not been joined yet.
struct Registry {
  // Held only to read or change the fields below, never while joining; taken after a record's
  // mutex where both are held.
  std::mutex mutex;
  std::vector<std::shared_ptr<Record>> threads;
  // Set by an end that found an abandoned thread still running (the process leaves with _Exit
  // next) and cleared by an end that found every thread ended: while set, nothing starts.
  bool ending = false;
};

Registry& registry() {
  static Registry* threads = new Registry;  // never destroyed: threads may end during exit
  return *threads;
}

// Takes the threads that have passed their last instruction out of the registry and joins them.
// Their join waits only for the system's end of the thread.
void join_ended_threads() {
  std::vector<std::shared_ptr<Record>> ended;
  {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    std::erase_if(r.threads, [&](const std::shared_ptr<Record>& record) {
      if (record->running.load(std::memory_order_acquire)) return false;
      ended.push_back(record);
      return true;
    });
  }
  for (const std::shared_ptr<Record>& record : ended) record->join();
}

// At the process's ordinary end (after main, where end_program_threads has already joined
// everything, and at the end of a test program): ended threads are joined, and the threads still
// running are let go, so that no thread is left that is neither joined nor detached.
struct ExitReaper {
  ~ExitReaper() {
    join_ended_threads();
    Registry& r = registry();
    std::vector<std::shared_ptr<Record>> running;
    {
      std::lock_guard guard(r.mutex);
      running.swap(r.threads);
    }
    for (const std::shared_ptr<Record>& record : running) record->detach();
  }
};
const ExitReaper exit_reaper;

// The thread's last act: the count drops, then the handle reads the thread as ended.
class EndOfThread {
 public:
  explicit EndOfThread(Record& record) : record_(record) {}
  EndOfThread(const EndOfThread&) = delete;
  EndOfThread& operator=(const EndOfThread&) = delete;
  ~EndOfThread() {
    started_threads_running.fetch_sub(1, std::memory_order_release);
    record_.running.store(false, std::memory_order_release);
  }

 private:
  Record& record_;
};

// Runs the body and destroys it, with everything it captured, before returning.
void run_body(std::function<void()> body) {
  try {
    body();
  } catch (abi::__forced_unwind&) {
    throw;  // the thread is being cancelled: not an error of the program
  } catch (...) {
    ThreadFailure failure{std::current_exception(), take_thrown_chain(),
                          std::this_thread::get_id()};
    try {
      if (const auto handler = thread_error_handler(); handler && *handler) (*handler)(failure);
    } catch (...) {
      // A handler that fails has nowhere to report to; the thread still ends normally.
    }
  }
}

}  // namespace

ProgramThread& ProgramThread::operator=(ProgramThread&& other) noexcept {
  if (this != &other) {
    join();
    record_ = std::move(other.record_);
  }
  return *this;
}

ProgramThread::~ProgramThread() { join(); }

bool ProgramThread::running() const noexcept {
  return record_ && record_->running.load(std::memory_order_acquire);
}

void ProgramThread::join() {
  if (!record_ || record_->at_exit != AtExit::kJoin) return;
  // On its own thread the join could never end (the system refuses it with a deadlock error):
  // return at once, and without the record's mutex, which an end joining this very thread may
  // hold. The thread stays registered, so the end and the next start still join it once it has
  // ended.
  if (record_.get() == current_thread_record) return;
  record_->join();
}

SuppressedThreadStarts::SuppressedThreadStarts() { suppressed_starts.fetch_add(1); }

SuppressedThreadStarts::~SuppressedThreadStarts() { suppressed_starts.fetch_sub(1); }

bool program_thread_starts_allowed() {
  if (suppressed_starts.load() > 0) return false;
  Registry& r = registry();
  std::lock_guard guard(r.mutex);
  return !r.ending;
}

ProgramThread start_program_thread(AtExit at_exit, std::function<void()> body) {
  if (suppressed_starts.load() > 0) return ProgramThread{};
  join_ended_threads();
  auto record = std::make_shared<Record>(at_exit);
  // Held until `thread` is assigned (or the start has failed): a join that finds the record in
  // the registry meanwhile waits here instead of seeing a thread that does not exist yet.
  std::lock_guard record_guard(record->mutex);
  Registry& r = registry();
  {
    // Registered before it runs, and under the same lock as the end's verdict: a thread either
    // starts before an end looks for the last joined thread, and is waited for, or is refused.
    std::lock_guard guard(r.mutex);
    if (r.ending) return ProgramThread{};
    r.threads.push_back(record);
  }
  // Counted before the thread exists, so a caller that samples right after the start sees it.
  started_threads_running.fetch_add(1, std::memory_order_relaxed);
  try {
    record->thread = std::thread([record, body = std::move(body)]() mutable {
      current_thread_record = record.get();
      const EndOfThread end(*record);
      run_body(std::exchange(body, nullptr));
    });
  } catch (...) {
    started_threads_running.fetch_sub(1, std::memory_order_relaxed);
    std::lock_guard guard(r.mutex);
    std::erase(r.threads, record);
    throw;
  }
  return ProgramThread(std::move(record));
}

ThreadsAtExit end_program_threads() {
  Registry& r = registry();
  // Joined threads may start others while the end waits: each round joins the joined threads
  // registered by then, until a round finds none. A round never waits on nothing: each record it
  // takes is joined, and a joined record that has ended is reaped by the next round.
  for (;;) {
    join_ended_threads();
    std::vector<std::shared_ptr<Record>> joined;
    {
      std::lock_guard guard(r.mutex);
      for (const std::shared_ptr<Record>& record : r.threads) {
        // The calling thread's own record, were the end called on a program thread, is neither
        // waited for (it could never end first) nor counted.
        if (record->at_exit == AtExit::kJoin && record.get() != current_thread_record) {
          joined.push_back(record);
        }
      }
      if (joined.empty()) {
        const bool abandoned_running = std::any_of(
            r.threads.begin(), r.threads.end(),
            [](const std::shared_ptr<Record>& t) { return t.get() != current_thread_record; });
        r.ending = abandoned_running;
        return abandoned_running ? ThreadsAtExit::kAbandonedRunning : ThreadsAtExit::kAllEnded;
      }
    }
    for (const std::shared_ptr<Record>& record : joined) record->join();
  }
}

std::int64_t live_program_threads() {
  return 1 + started_threads_running.load(std::memory_order_acquire);
}

}  // namespace varn
