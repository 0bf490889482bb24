// The exception hooks of the health monitor (install_hooks, exception), the thread error slot
// and the failure classes.
#include "health/hooks.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

#include "core/error.h"
#include "health/monitor.h"
#include "health/monitor_lock.h"

namespace varn {

namespace {

// ---- The thread slot ---------------------------------------------------------------------

void write_thread_failure(const ThreadFailure& failure) {
  std::string text = "unknown error";
  try {
    if (failure.error) std::rethrow_exception(failure.error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "Varnlo: a program thread ended with an error: %s\n", text.c_str());
}

struct ThreadSlot {
  std::mutex mutex;  // held only to copy or swap the pointer
  std::shared_ptr<const ThreadErrorHandler> first =
      std::make_shared<const ThreadErrorHandler>(write_thread_failure);
  std::shared_ptr<const ThreadErrorHandler> handler = first;
};

ThreadSlot& thread_slot() {
  static ThreadSlot* slot = new ThreadSlot;  // never destroyed: threads may fail during exit
  return *slot;
}

// ---- The process slot --------------------------------------------------------------------

// One installed terminate hook: the monitor it reports to and the handler it replaced. Links
// are never freed, so a hook that outlives its monitor still finds what to pass the end on to.
struct TerminateLink {
  std::shared_ptr<std::atomic<HealthMonitor*>> target;
  std::terminate_handler previous;
  const TerminateLink* previous_link;  // the link of `previous` when it is this hook too
};

std::atomic<const TerminateLink*> terminate_link{nullptr};

// Keeps every link made, for the life of the process.
const TerminateLink* keep_link(TerminateLink link) {
  static std::mutex mutex;
  static auto* links = new std::vector<std::unique_ptr<const TerminateLink>>;
  std::lock_guard lock(mutex);
  links->push_back(std::make_unique<const TerminateLink>(std::move(link)));
  return links->back().get();
}
std::atomic<bool> terminating{false};

std::vector<CodeFrame> failing_chain() {
  std::vector<CodeFrame> chain = take_thrown_chain();
  return chain.empty() ? current_chain() : chain;
}

[[noreturn]] void terminate_hook() {
  const TerminateLink* link = terminate_link.load();
  // Only the first end is recorded; an end from inside the recording goes straight on.
  const bool first = !terminating.exchange(true);
  const std::exception_ptr error = std::current_exception();
  std::vector<CodeFrame> chain;
  if (first) {
    try {
      chain = failing_chain();
    } catch (...) {
    }
  }
  while (link) {
    if (HealthMonitor* monitor = link->target->load(); monitor && first) {
      detail::bounded_lock_waits = true;
      monitor->exception(error, chain, /*fatal=*/true);
      detail::bounded_lock_waits = false;
    }
    if (!link->previous_link) break;
    link = link->previous_link;
  }
  if (link && link->previous && link->previous != &terminate_hook) link->previous();
  std::abort();
}

// The unqualified name of the current exception's class ("TclError" for varn::tk::TclError).
std::string current_exception_class_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) return {};
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type->name();
  std::free(demangled);
  int depth = 0;
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '>') ++depth;
    if (name[i] == '<') --depth;
    if (depth == 0 && name[i] == ':') return name.substr(i + 1);
  }
  return name;
}

}  // namespace

// The window hook: a callable of its own type, so close can recognise it in the slot. It is put
// in place first and learns what it replaced right after: the slot can only swap.
struct WindowHook {
  std::shared_ptr<std::atomic<HealthMonitor*>> target;
  std::function<void()> on_ui_error;
  std::shared_ptr<UiErrorHandler> previous;  // also this installation's identity

  void operator()(const UiFailure& failure) const {
    if (HealthMonitor* monitor = target->load()) {
      std::vector<CodeFrame> chain;
      try {
        if (failure.error) chain = take_thrown_chain();
      } catch (...) {
      }
      // Without an exception the failure is the toolkit's own background error.
      if (failure.error) {
        monitor->exception(failure.error, chain);
      } else {
        monitor->record_exception(FailureClass::kTkError, chain, false);
      }
      if (on_ui_error) {
        try {
          on_ui_error();
        } catch (...) {
        }
      }
    }
    if (*previous) (*previous)(failure);
  }
};

std::shared_ptr<const ThreadErrorHandler> thread_error_handler() {
  ThreadSlot& slot = thread_slot();
  std::lock_guard lock(slot.mutex);
  return slot.handler;
}

std::shared_ptr<const ThreadErrorHandler> replace_thread_error_handler(
    std::shared_ptr<const ThreadErrorHandler> handler) {
  ThreadSlot& slot = thread_slot();
  std::lock_guard lock(slot.mutex);
  if (!handler) handler = slot.first;
  slot.handler.swap(handler);
  return handler;
}

bool restore_thread_error_handler(const std::shared_ptr<const ThreadErrorHandler>& expected,
                                  std::shared_ptr<const ThreadErrorHandler> replacement) {
  ThreadSlot& slot = thread_slot();
  std::lock_guard lock(slot.mutex);
  if (slot.handler != expected) return false;
  slot.handler = replacement ? std::move(replacement) : slot.first;
  return true;
}

FailureClass failure_class_of(const std::exception_ptr& error) noexcept {
  if (!error) return FailureClass::kAppError;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return FailureClass::kMemoryError;
  } catch (const OsError&) {
    return FailureClass::kOsError;
  } catch (const std::system_error&) {  // std::filesystem::filesystem_error too
    return FailureClass::kOsError;
  } catch (...) {
    try {
      if (current_exception_class_name() == "TclError") return FailureClass::kTkError;
    } catch (...) {
    }
    return FailureClass::kAppError;
  }
}

void HealthMonitor::exception(std::exception_ptr error, std::span<const CodeFrame> chain,
                              bool fatal) noexcept {
  record_exception(failure_class_of(error), chain, fatal);
}

void HealthMonitor::record_exception(FailureClass failure, std::span<const CodeFrame> chain,
                                     bool fatal) noexcept {
  try {
    state_.failure.store(failure);
    state_.fault_time.store(wall_whole_seconds());
    state_.stack.store(stack_locations(chain));
    if (fatal) state_.fatal.store(true);
    emit("exception");
    persist();
  } catch (...) {
    // Recording must never add a failure of its own to the one it records.
  }
}

void HealthMonitor::install_hooks(UiErrorSlot window, std::function<void()> on_ui_error) {
  std::vector<HookRecord> records;

  // Process: std::terminate's handler.
  const std::terminate_handler previous_terminate = std::get_terminate();
  const TerminateLink* link =
      keep_link({hook_target_, previous_terminate,
                 previous_terminate == &terminate_hook ? terminate_link.load() : nullptr});
  terminate_link.store(link);
  std::set_terminate(&terminate_hook);
  records.push_back({"process", "terminate handler", [link] {
                       if (std::get_terminate() != &terminate_hook || terminate_link != link) {
                         return;
                       }
                       terminate_link.store(link->previous_link);
                       std::set_terminate(link->previous);
                     }});

  // Program threads: the handler of start_program_thread.
  auto previous_thread = thread_error_handler();
  auto thread_hook = std::make_shared<const ThreadErrorHandler>(
      [target = hook_target_, previous = previous_thread](const ThreadFailure& failure) {
        if (HealthMonitor* monitor = target->load())
          monitor->exception(failure.error, failure.chain);
        if (*previous) (*previous)(failure);
      });
  previous_thread = replace_thread_error_handler(thread_hook);
  records.push_back({"program threads", "thread error handler", [thread_hook, previous_thread] {
                       restore_thread_error_handler(thread_hook, previous_thread);
                     }});

  // The window root's callback-error reporter.
  if (window.replace) {
    auto previous = std::make_shared<UiErrorHandler>();
    *previous = window.replace(WindowHook{hook_target_, std::move(on_ui_error), previous});
    records.push_back({"window root", "callback error", [replace = window.replace, previous] {
                         UiErrorHandler current = replace(*previous);
                         const WindowHook* hook = current.target<WindowHook>();
                         if (!hook || hook->previous != previous) replace(std::move(current));
                       }});
  }
  hooks_ = std::move(records);
}

HealthMonitor::~HealthMonitor() {
  if (watchdog_.started()) {
    state_.closed.set();
    watchdog_.join();
  }
  for (const HookRecord& hook : hooks_) hook.restore();
  hook_target_->store(nullptr);
}

}  // namespace varn
