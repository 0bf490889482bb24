// Facts about this program's own process that the health monitor reports: its process id and
// the number of its live threads.
//
//   std::thread worker = start_program_thread([] { ... });  // counted while its body runs
//   worker.detach();
//   live_program_threads();  // 1 (the main thread) + the started threads still running
//
// The thread count is the program's own view, not the operating system's: threads that system
// libraries start behind the program's back are not counted, so a leak of our own threads shows
// as a growing number and nothing else does.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace varn {

// Starts `body` on a new thread that counts as live from this call until `body` returns (or
// throws). An exception that leaves `body` goes to the thread error handler (health/hooks.h)
// with the chain it was raised at, and the thread ends normally. The caller joins or detaches
// the returned thread as it would any std::thread.
std::thread start_program_thread(std::function<void()> body);

// The main thread plus every thread of start_program_thread whose body has not ended.
std::int64_t live_program_threads();

// This process's id as the operating system knows it.
std::int64_t current_process_id();

}  // namespace varn
