// Where a thread is in our own code: a small per-thread stack of source locations that marks
// push and pop, that another thread (the watchdog) can copy without stopping the owner, and that
// keeps the chain at which an exception left our code. `stack_locations` turns such a chain into
// the stack-frame entries of a health record.
//
//   // In a function of our own (RelistLoop::step, say):
//   StackMark mark;                 // this function, this line, until the scope ends
//   relist_once();
//   mark.at();                      // now at this line
//
//   std::shared_ptr<ThreadStack> ui = this_thread_stack();   // on the UI thread
//   Json where = stack_locations(ui->frames());   // any thread: the UI thread's innermost 8
//
// Only marked scopes appear: a chain holds the innermost kMaxStackFrames marks. While an
// exception unwinds, the innermost mark that it passes keeps a copy of the chain as it was
// (`take_thrown_chain`), so whoever catches the exception can still say where it came from.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <span>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "health/record.h"

namespace varn {

// One frame of a call chain.
struct CodeFrame {
  std::string_view file;      // the source path as the compiler wrote it
  std::string_view function;  // the bare function name ("tick", "<lambda>")
  std::int64_t line = 0;

  static CodeFrame of(const std::source_location& where);
};

// The bare name in a compiler's full function signature (std::source_location's function_name):
// "void varn::HealthMonitor::tick()" gives "tick", "varn::f(int)::<lambda()>" gives "<lambda>",
// "const char* varn::B<T>::m() const [with T = int]" gives "m". A text it cannot take apart is
// returned whole (and then fails the function-name pattern).
std::string_view bare_function_name(std::string_view signature);

// The stack-frame entries of a chain (innermost first): at most kMaxStackFrames, each
// {"module", "function", "line"}. A frame outside our modules is {"runtime", "runtime", 0}; a
// name outside the function-name pattern is "runtime"; lines are limited to 0..kMaxFrameLine.
Json stack_locations(std::span<const CodeFrame> chain);

// The marks of one thread. Its owner pushes and pops; any thread may copy the frames.
class ThreadStack {
 public:
  ThreadStack() = default;
  ThreadStack(const ThreadStack&) = delete;
  ThreadStack& operator=(const ThreadStack&) = delete;

  // The innermost marks, innermost first, at most kMaxStackFrames. Taken from another thread
  // while the owner runs on, the copy may mix frames of two moments; every frame in it is one
  // that was really entered.
  std::vector<CodeFrame> frames() const;
  std::size_t depth() const { return depth_.load(std::memory_order_acquire); }

 private:
  friend class StackMark;
  friend std::vector<CodeFrame> take_thrown_chain();

  // A ring of the innermost slots: a mark that reuses a slot keeps what was there and puts it
  // back when it ends, so the innermost kMaxStackFrames are always the ring's.
  std::array<std::atomic<std::source_location>, kMaxStackFrames> slots_{};
  std::atomic<std::size_t> depth_{0};
  // The owner's alone: the chain kept when an exception last left a mark.
  std::array<std::source_location, kMaxStackFrames> thrown_{};
  std::size_t thrown_count_ = 0;
  bool have_thrown_ = false;  // a kept chain that nobody has taken yet
  bool capture_open_ = true;  // the next unwinding mark keeps the chain
};

// The calling thread's stack, shared so that another thread may keep it (the monitor keeps the
// UI thread's). It lives as long as the thread or the last holder.
std::shared_ptr<ThreadStack> this_thread_stack();

// The calling thread's current chain, innermost first.
std::vector<CodeFrame> current_chain();

// The chain at which the exception being handled on this thread left the innermost mark it
// passed, innermost first; empty when no mark was passed (or the chain was taken already).
// Entering a mark or leaving one normally forgets a kept chain: the exception was handled. An
// exception caught and replaced by another without entering a mark in between reports the first
// one's chain.
std::vector<CodeFrame> take_thrown_chain();

// Pushes one location on the calling thread's stack for the scope it lives in.
class StackMark {
 public:
  explicit StackMark(std::source_location where = std::source_location::current()) noexcept;
  ~StackMark();
  StackMark(const StackMark&) = delete;
  StackMark& operator=(const StackMark&) = delete;

  // Moves this mark to another line of its function.
  void at(std::source_location where = std::source_location::current()) noexcept;

 private:
  ThreadStack& stack_;
  std::size_t index_;
  std::source_location previous_;
  int exceptions_;
};

}  // namespace varn
