#include "health/stack.h"

#include <algorithm>
#include <exception>

namespace varn {

namespace {

const std::shared_ptr<ThreadStack>& own_stack() {
  thread_local const std::shared_ptr<ThreadStack> stack = std::make_shared<ThreadStack>();
  return stack;
}

// The position of the "(" that opens the parenthesised group ending at `close`, or npos.
std::size_t opening_paren(std::string_view text, std::size_t close) {
  int depth = 0;
  for (std::size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The last "::"- or blank-separated component of a qualified name, template brackets skipped.
std::string_view last_component(std::string_view name) {
  int depth = 0;
  for (std::size_t i = name.size(); i-- > 0;) {
    const char c = name[i];
    if (c == '>') ++depth;
    if (c == '<') --depth;
    if (depth == 0 && (c == ' ' || c == ':')) return name.substr(i + 1);
  }
  return name;
}

}  // namespace

CodeFrame CodeFrame::of(const std::source_location& where) {
  return {where.file_name(), bare_function_name(where.function_name()),
          static_cast<std::int64_t>(where.line())};
}

std::string_view bare_function_name(std::string_view signature) {
  std::string_view text = signature;
  if (const std::size_t with = text.rfind(" [with "); with != std::string_view::npos) {
    text = text.substr(0, with);
  }
  // A lambda ends the signature with its own component "<lambda(...)>".
  const std::string_view tail = last_component(text);
  if (tail.starts_with("<lambda")) return "<lambda>";
  const std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return signature;
  const std::size_t open = opening_paren(text, close);
  if (open == std::string_view::npos || open == 0) return signature;
  std::string_view name = last_component(text.substr(0, open));
  // A function template's own arguments ("get<int>").
  if (name.ends_with('>')) {
    if (const std::size_t lt = name.find('<'); lt != std::string_view::npos && lt > 0) {
      name = name.substr(0, lt);
    }
  }
  return name.empty() ? signature : name;
}

Json stack_locations(std::span<const CodeFrame> chain) {
  Json entries = Json::array();
  for (const CodeFrame& frame : chain) {
    if (entries.size() >= kMaxStackFrames) break;
    const std::string_view module = module_of_source(frame.file);
    const bool known = module != kRuntimeModule;
    Json entry = Json::object();
    entry["module"] = std::string(module);
    entry["function"] =
        std::string(known && valid_function_name(frame.function) ? frame.function : kRuntimeModule);
    entry["line"] = known ? std::clamp<std::int64_t>(frame.line, 0, kMaxFrameLine) : 0;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<CodeFrame> ThreadStack::frames() const {
  const std::size_t depth = depth_.load(std::memory_order_acquire);
  const std::size_t count = std::min(depth, kMaxStackFrames);
  std::vector<CodeFrame> chain;
  chain.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    chain.push_back(
        CodeFrame::of(slots_[(depth - 1 - i) % kMaxStackFrames].load(std::memory_order_acquire)));
  }
  return chain;
}

std::shared_ptr<ThreadStack> this_thread_stack() { return own_stack(); }

std::vector<CodeFrame> current_chain() { return own_stack()->frames(); }

std::vector<CodeFrame> take_thrown_chain() {
  ThreadStack& stack = *own_stack();
  std::vector<CodeFrame> chain;
  if (!stack.have_thrown_) return chain;
  stack.have_thrown_ = false;
  chain.reserve(stack.thrown_count_);
  for (std::size_t i = 0; i < stack.thrown_count_; ++i)
    chain.push_back(CodeFrame::of(stack.thrown_[i]));
  return chain;
}

StackMark::StackMark(std::source_location where) noexcept
    : stack_(*own_stack()), exceptions_(std::uncaught_exceptions()) {
  const std::size_t depth = stack_.depth_.load(std::memory_order_relaxed);
  index_ = depth % kMaxStackFrames;
  previous_ = stack_.slots_[index_].load(std::memory_order_relaxed);
  stack_.slots_[index_].store(where, std::memory_order_release);
  stack_.depth_.store(depth + 1, std::memory_order_release);
  // Code that runs normally again means the last exception was handled. Marks inside
  // destructors that run while an exception unwinds leave its kept chain alone.
  if (exceptions_ == 0) {
    stack_.capture_open_ = true;
    stack_.have_thrown_ = false;
  }
}

StackMark::~StackMark() {
  if (std::uncaught_exceptions() > exceptions_) {
    // Unwinding: the first mark that an exception passes keeps the chain it left.
    if (stack_.capture_open_) {
      const std::size_t depth = stack_.depth_.load(std::memory_order_relaxed);
      stack_.thrown_count_ = std::min(depth, kMaxStackFrames);
      for (std::size_t i = 0; i < stack_.thrown_count_; ++i) {
        stack_.thrown_[i] =
            stack_.slots_[(depth - 1 - i) % kMaxStackFrames].load(std::memory_order_relaxed);
      }
      stack_.have_thrown_ = true;
      stack_.capture_open_ = false;
    }
  } else if (exceptions_ == 0) {
    stack_.have_thrown_ = false;
    stack_.capture_open_ = true;
  }
  const std::size_t depth = stack_.depth_.load(std::memory_order_relaxed);
  stack_.depth_.store(depth - 1, std::memory_order_release);
  stack_.slots_[index_].store(previous_, std::memory_order_release);
}

void StackMark::at(std::source_location where) noexcept {
  stack_.slots_[index_].store(where, std::memory_order_release);
}

}  // namespace varn
