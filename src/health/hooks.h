// The three places where an error that nobody handled ends up, as slots the health monitor can
// read, replace and put back (HealthMonitor::install_hooks and close):
//
// - the process slot: std::terminate's handler (an exception that leaves main or a noexcept
//   function, or any other end through std::terminate);
// - the thread slot: the handler that start_program_thread calls with an exception that ended a
//   program thread's body (the thread then ends normally);
// - the window slot: the window toolkit's callback-error chain, which this layer never sees
//   itself. The window hands the monitor a UiErrorSlot over it; ui_error_chain_slot below builds
//   one from any chain that can replace its handler.
//
//   replace_thread_error_handler(std::make_shared<const ThreadErrorHandler>(
//       [&](const ThreadFailure& failure) { report(failure); }));
//   UiErrorSlot slot = ui_error_chain_slot<tk::CallbackFailure>(
//       [&](auto handler) { return tk.replace_error_handler(std::move(handler)); },
//       to_ui_failure, to_chain_failure);   // the window's two plain conversions
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "health/stack.h"

namespace varn {

// ---- The thread slot ---------------------------------------------------------------------

struct ThreadFailure {
  std::exception_ptr error;
  std::vector<CodeFrame> chain;  // where it was raised, innermost first (marked code only)
  std::thread::id thread;
};
using ThreadErrorHandler = std::function<void(const ThreadFailure&)>;

// The handler in place; at start one that writes a line to standard error. Any thread.
std::shared_ptr<const ThreadErrorHandler> thread_error_handler();
// Puts `handler` in place (null puts the first handler back) and returns the one it replaced.
std::shared_ptr<const ThreadErrorHandler> replace_thread_error_handler(
    std::shared_ptr<const ThreadErrorHandler> handler);
// Puts `replacement` in place only while `expected` is (the same object); whether it did.
bool restore_thread_error_handler(const std::shared_ptr<const ThreadErrorHandler>& expected,
                                  std::shared_ptr<const ThreadErrorHandler> replacement);

// ---- The window slot ---------------------------------------------------------------------

// A failed window callback, in plain types: what the toolkit layer's chain hands its handlers.
struct UiFailure {
  std::string origin;        // what ran ("binding <Button-1> of .b3", ...)
  std::string message;       // the exception's text, or the toolkit's error message
  std::string error_info;    // the toolkit's own trace of a background error; empty otherwise
  std::exception_ptr error;  // the exception; null for the toolkit's own background error
};
using UiErrorHandler = std::function<void(const UiFailure&)>;

// The window's callback-error reporter: `replace` puts a handler in place and returns the one
// it replaced. A slot must hand back the very handler that was put in (a copy of the same
// callable), so that close can tell whether the monitor's hook is still in place.
struct UiErrorSlot {
  std::function<UiErrorHandler(UiErrorHandler)> replace;
};

namespace detail {
// A chain handler seen from this side, and one of ours seen from the chain: each unwraps the
// other, so a handler that crosses over and comes back is the one that went.
template <class ChainHandler>
struct FromChain {
  ChainHandler inner;
  std::function<void(const UiFailure&, const ChainHandler&)> call;
  void operator()(const UiFailure& failure) const { call(failure, inner); }
};
template <class ChainFailure>
struct ToChain {
  UiErrorHandler inner;
  std::function<UiFailure(const ChainFailure&)> convert;
  void operator()(const ChainFailure& failure) const { inner(convert(failure)); }
};
}  // namespace detail

// A UiErrorSlot over a chain whose handlers take `const ChainFailure&`. `replace_in_chain` puts
// a chain handler in place and returns the previous one; the conversions map the chain's failure
// to UiFailure and back. Handlers keep their identity across the crossing.
template <class ChainFailure, class Replace, class ToUi, class FromUi>
UiErrorSlot ui_error_chain_slot(Replace replace_in_chain, ToUi to_ui, FromUi from_ui) {
  using ChainHandler = std::function<void(const ChainFailure&)>;
  return {[replace_in_chain, to_ui, from_ui](UiErrorHandler handler) -> UiErrorHandler {
    ChainHandler going;
    if (!handler) {
    } else if (auto* back = handler.template target<detail::FromChain<ChainHandler>>()) {
      going = back->inner;
    } else {
      going = detail::ToChain<ChainFailure>{std::move(handler), to_ui};
    }
    ChainHandler previous = replace_in_chain(std::move(going));
    if (!previous) return {};
    if (auto* ours = previous.template target<detail::ToChain<ChainFailure>>()) return ours->inner;
    return detail::FromChain<ChainHandler>{
        std::move(previous), [from_ui](const UiFailure& failure, const ChainHandler& inner) {
          inner(from_ui(failure));
        }};
  }};
}

}  // namespace varn
