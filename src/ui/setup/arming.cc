// Arming an action, its countdown, and the window's reaction to an error that escaped a callback.
#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/error.h"
#include "settings/store_limits.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

constexpr std::string_view kLoopPrefix = "loop_";

// The dialog actions and the detection: validated, performed by the dialog flows, reported.
constexpr std::array<std::string_view, 6> kDialogActions{"header",       "field",    "ok",
                                                         "retry_header", "retry_ok", "detect"};

bool is_run_action(std::string_view action) {
  return action == "start" || action == "test" || action == "reopen" || action == "loop_start";
}

bool is_loop_action(std::string_view action) { return action.starts_with(kLoopPrefix); }

bool is_dialog_action(std::string_view action) {
  return std::find(kDialogActions.begin(), kDialogActions.end(), action) != kDialogActions.end();
}

// Every action but "capture" is validated before its countdown.
bool is_validated(std::string_view action) { return action != "capture"; }

// The captures whose success at zero is reported.
bool is_reported_capture(std::string_view action) {
  return action == "capture" || is_dialog_action(action) ||
         (is_loop_action(action) && action != "loop_start");
}

bool is_known_action(std::string_view action) {
  return action == "capture" || is_dialog_action(action) || is_run_action(action) ||
         is_loop_action(action);
}

// What the player hovers over during the countdown; empty for an action that needs no hovering.
std::string_view countdown_subject(std::string_view action) {
  if (action == "capture") return "shop permit";
  if (action == "header") return "store-name dialog TITLE TEXT";
  if (action == "field") return "empty store-name field";
  if (action == "ok") return "orange OK button";
  if (action == "retry_header") return "failure MESSAGE TEXT";
  if (action == "retry_ok") return "failure popup OK button";
  return {};
}

std::string countdown_hint(std::string_view action, int remaining) {
  std::string hint = std::to_string(remaining);
  if (action == "detect") {
    return hint + "s: keep the shop dialog visible and focus MapleStory. No hovering needed.";
  }
  hint += "s: focus MapleStory";
  const std::string_view subject = countdown_subject(action);
  if (subject.empty()) return hint + ".";
  return hint.append(" and hover over the ").append(subject).append(".");
}

}  // namespace

void SetupFlows::cancel_countdown() {
  if (pending_ == 0) return;
  ports_.scheduler.cancel(pending_);
  pending_ = 0;
}

void SetupFlows::arm(std::string_view action_in, int countdown_seconds) {
  // Our own copy: the caller's text may live in a widget binding that the stop below rewrites.
  const std::string action(action_in);
  if (!is_known_action(action)) throw std::invalid_argument("no window action " + action);
  StringVariable& hint = ports_.variables.hint;

  ports_.stop_run();

  if (action == "reopen" && countdown_seconds == 0 &&
      (!state.target || ports_.desktop.foreground() != state.target->identity())) {
    hint.set("Focus the captured game before using fast Close & reopen.");
    return;
  }
  if (is_run_action(action)) {
    const std::string block = ports_.run.run_block_reason();
    if (!block.empty()) {
      hint.set(block);
      return;
    }
  }
  if (ports_.run.updating()) {
    hint.set("Finish updating and restart before starting.");
    return;
  }
  if (is_validated(action)) {
    const auto refuse = [&](const Error& e) {
      ports_.run.remote_diagnostic(is_run_action(action) ? "start_error" : "capture_error", action,
                                   e.what());
      hint.set(e.what());
    };
    try {
      validate_armed(action);
    } catch (const ValueError& e) {
      refuse(e);
      return;
    } catch (const OsError& e) {
      refuse(e);
      return;
    }
  }
  if (is_run_action(action)) ports_.run.save_settings();
  countdown(action, action == "reopen" ? std::max(countdown_seconds, 0) : 5);
}

void SetupFlows::validate_armed(const std::string& action) {
  const SetupVariables& v = ports_.variables;
  limits(Json(v.rate.get()), Json(v.seconds.get()));
  if (action == "start" || action == "reopen") ports_.run.read_break_settings();
  if (!state.target) throw ValueError("Capture the permit slot first. Start has not been armed.");
  follow_idle_window();
  if (action == "loop_start") current_loop_settings(true);
  // The handlers are built only to prove that the captures they need exist; the run start
  // builds its own at zero.
  if (action == "reopen") {
    auto_name_handler(true);
    auto_retry_handler();
  }
  if (action == "start") {
    const bool auto_name = v.switches.auto_enabled.get();
    const bool retry = v.retry_enabled.get();
    if (auto_name) auto_name_handler(true);
    if (retry) auto_retry_handler();
    if (v.switches.until_success.get()) {
      if (!retry) throw ValueError(setup_text::kKeepTryingNeedsRetry);
      auto_name_handler(auto_name);
    }
  }
  const WindowIdentity& game = state.target->identity();
  if (action == "reopen" && ports_.desktop.foreground() == game) return;
  // A window that did not come to the front is no refusal: the hints ask for the focus.
  ports_.desktop.activate(game);
}

void SetupFlows::countdown(const std::string& action, int remaining) {
  pending_ = 0;
  if (remaining > 0) {
    ports_.variables.hint.set(countdown_hint(action, remaining));
    pending_ = ports_.scheduler.after(
        1000, [this, action, remaining] { countdown(action, remaining - 1); });
    return;
  }
  const auto fail = [&](const char* text) {
    ports_.run.remote_diagnostic("capture_error", action, text);
    ports_.variables.hint.set(text);
  };
  try {
    perform(action);
    if (is_reported_capture(action)) ports_.run.remote_diagnostic("capture_success", action, {});
  } catch (const std::exception& e) {
    fail(e.what());
  } catch (...) {
    fail("Unexpected error.");
  }
}

void SetupFlows::perform(const std::string& action) {
  if (action != "capture") follow_idle_window();
  if (action == "capture") {
    capture_permit();
  } else if (action == "header" || action == "field" || action == "ok") {
    capture_dialog(action);
  } else if (action == "retry_header" || action == "retry_ok") {
    capture_retry(action);
  } else if (action == "detect") {
    detect_visible_dialog();
  } else if (action == "loop_start") {
    start(RunKind::kRelisting);
  } else if (is_loop_action(action)) {
    capture_loop(std::string_view(action).substr(kLoopPrefix.size()));
  } else if (action == "reopen") {
    start_reopen();
  } else {
    start(action == "test" ? RunKind::kTest : RunKind::kPermit);
  }
}

void SetupFlows::health_ui_error() {
  std::exception_ptr first;
  const auto attempt = [&first](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  };
  // The run ends first, with a reason that says what happened (the journal and the diagnostic
  // code read it), releasing the pickup key, the timer period and the close worker's capture;
  // the window's stop then finds nothing running and only rewrites its lines and the countdown.
  attempt([this] { ports_.session.stop(kApplicationErrorReason); });
  attempt([this] { cancel_countdown(); });
  attempt([this] { ports_.stop_run(); });
  ports_.session.active = false;
  ports_.session.reason = kApplicationErrorReason;
  ports_.variables.hint.set(kApplicationErrorHint);
  if (first) std::rethrow_exception(first);
}

}  // namespace varn::ui
