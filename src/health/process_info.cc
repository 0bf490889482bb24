#include "health/process_info.h"

#include <cxxabi.h>

#include <atomic>
#include <memory>
#include <utility>

#include "health/hooks.h"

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
  // Released, so a reader that sees the count drop also sees everything the body did.
  ~RunningThread() { started_threads_running.fetch_sub(1, std::memory_order_release); }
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
        try {
          body();
        } catch (abi::__forced_unwind&) {
          throw;  // the thread is being cancelled: not an error of the program
        } catch (...) {
          ThreadFailure failure{std::current_exception(), take_thrown_chain(),
                                std::this_thread::get_id()};
          try {
            if (const auto handler = thread_error_handler(); handler && *handler)
              (*handler)(failure);
          } catch (...) {
            // A handler that fails has nowhere to report to; the thread still ends normally.
          }
        }
      }));
}

std::int64_t live_program_threads() {
  return 1 + started_threads_running.load(std::memory_order_acquire);
}

}  // namespace varn
