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

  // Joins at most once; every later call (and one on a detached thread) returns at once.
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
  std::mutex mutex;  // guards `thread`
  std::thread thread;
};

}  // namespace detail

namespace {

using Record = detail::ProgramThreadRecord;

std::atomic<std::int64_t> started_threads_running{0};
// The depth of live SuppressedThreadStarts scopes; a start is suppressed while it is above 0.
std::atomic<int> suppressed_starts{0};

// Every started thread that has not been joined yet.
struct Registry {
  std::mutex mutex;  // held only to copy or change `threads`, never while joining
  std::vector<std::shared_ptr<Record>> threads;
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
  if (record_ && record_->at_exit == AtExit::kJoin) record_->join();
}

SuppressedThreadStarts::SuppressedThreadStarts() { suppressed_starts.fetch_add(1); }

SuppressedThreadStarts::~SuppressedThreadStarts() { suppressed_starts.fetch_sub(1); }

ProgramThread start_program_thread(AtExit at_exit, std::function<void()> body) {
  if (suppressed_starts.load() > 0) return ProgramThread{};
  join_ended_threads();
  auto record = std::make_shared<Record>(at_exit);
  Registry& r = registry();
  {
    // Registered before it runs: the registry keeps it from its start until it is joined.
    std::lock_guard guard(r.mutex);
    r.threads.push_back(record);
  }
  // Counted before the thread exists, so a caller that samples right after the start sees it.
  started_threads_running.fetch_add(1, std::memory_order_relaxed);
  try {
    std::lock_guard guard(record->mutex);
    record->thread = std::thread([record, body = std::move(body)]() mutable {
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
  std::vector<std::shared_ptr<Record>> threads;
  {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    threads = r.threads;
  }
  for (const std::shared_ptr<Record>& record : threads) {
    if (record->at_exit == AtExit::kJoin) record->join();
  }
  join_ended_threads();
  Registry& r = registry();
  std::lock_guard guard(r.mutex);
  return r.threads.empty() ? ThreadsAtExit::kAllEnded : ThreadsAtExit::kAbandonedRunning;
}

std::int64_t live_program_threads() {
  return 1 + started_threads_running.load(std::memory_order_acquire);
}

}  // namespace varn
