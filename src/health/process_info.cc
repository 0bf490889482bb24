#include "health/process_info.h"

#include <atomic>
#include <memory>
#include <utility>

namespace varn {

namespace {

std::atomic<std::int64_t> started_threads_running{0};
// The depth of live SuppressedThreadStarts scopes; a start is suppressed while it is above 0.
std::atomic<int> suppressed_starts{0};

// Counts a started thread from its creation to the end of its body.
class RunningThread {
 public:
  RunningThread() { started_threads_running.fetch_add(1, std::memory_order_relaxed); }
  RunningThread(const RunningThread&) = delete;
  RunningThread& operator=(const RunningThread&) = delete;
  ~RunningThread() { started_threads_running.fetch_sub(1, std::memory_order_relaxed); }
};

}  // namespace

SuppressedThreadStarts::SuppressedThreadStarts() { suppressed_starts.fetch_add(1); }

SuppressedThreadStarts::~SuppressedThreadStarts() { suppressed_starts.fetch_sub(1); }

ProgramThread start_program_thread(std::function<void()> body) {
  if (suppressed_starts.load() > 0) return ProgramThread{};
  // Counted before the thread exists, so a caller that samples right after the start sees it.
  auto running = std::make_unique<RunningThread>();
  return ProgramThread(
      std::thread([body = std::move(body), running = std::move(running)]() mutable {
        const std::unique_ptr<RunningThread> counted = std::move(running);
        body();
      }));
}

std::int64_t live_program_threads() {
  return 1 + started_threads_running.load(std::memory_order_relaxed);
}

}  // namespace varn
