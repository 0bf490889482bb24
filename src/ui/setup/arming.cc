// Arming an action, its countdown, and the window's reaction to an error that escaped a callback.
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/error.h"
#include "settings/store_limits.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using Action = SetupAction;

bool is_run_action(Action action) {
  return action == Action::kStart || action == Action::kTest || action == Action::kReopen ||
         action == Action::kLoopStart;
}

// The relisting captures and the loop start: the actions whose text begins with "loop_".
bool is_loop_action(Action action) {
  switch (action) {
    case Action::kLoopEtc:
    case Action::kLoopItem:
    case Action::kLoopCash:
    case Action::kLoopOpen:
    case Action::kLoopConfirmHeader:
    case Action::kLoopConfirmOk:
    case Action::kLoopSale:
    case Action::kLoopStart:
      return true;
    default:
      return false;
  }
}

// The dialog actions and the detection: validated, performed by the dialog flows, reported.
bool is_dialog_action(Action action) {
  switch (action) {
    case Action::kHeader:
    case Action::kField:
    case Action::kOk:
    case Action::kRetryHeader:
    case Action::kRetryOk:
    case Action::kDetect:
      return true;
    default:
      return false;
  }
}

// Every action but the permit capture is validated before its countdown.
bool is_validated(Action action) { return action != Action::kCapture; }

// The captures whose success at zero is reported.
bool is_reported_capture(Action action) {
  return action == Action::kCapture || is_dialog_action(action) ||
         (is_loop_action(action) && action != Action::kLoopStart);
}

// What the player hovers over during the countdown; empty for an action that needs no hovering.
std::string_view countdown_subject(Action action) {
  switch (action) {
    case Action::kCapture:
      return "shop permit";
    case Action::kHeader:
      return "store-name dialog TITLE TEXT";
    case Action::kField:
      return "empty store-name field";
    case Action::kOk:
      return "orange OK button";
    case Action::kRetryHeader:
      return "failure MESSAGE TEXT";
    case Action::kRetryOk:
      return "failure popup OK button";
    default:
      return {};
  }
}

std::string countdown_hint(Action action, int remaining) {
  std::string hint = std::to_string(remaining);
  if (action == Action::kDetect) {
    return hint + "s: keep the shop dialog visible and focus MapleStory. No hovering needed.";
  }
  hint += "s: focus MapleStory";
  const std::string_view subject = countdown_subject(action);
  if (subject.empty()) return hint + ".";
  return hint.append(" and hover over the ").append(subject).append(".");
}

// The relisting capture key of a relisting capture action: its text without "loop_".
std::string_view loop_capture_key(Action action) {
  return setup_action_text(action).substr(std::string_view("loop_").size());
}

}  // namespace

void SetupFlows::cancel_countdown() {
  if (pending_ == 0) return;
  ports_.scheduler.cancel(pending_);
  pending_ = 0;
}

void SetupFlows::arm(std::string_view action, int countdown_seconds) {
  const std::optional<SetupAction> known = setup_action_named(action);
  if (!known) throw std::invalid_argument("no window action " + std::string(action));
  arm(*known, countdown_seconds);
}

void SetupFlows::arm(SetupAction action, int countdown_seconds) {
  StringVariable& hint = ports_.variables.hint;

  ports_.stop_run();

  if (action == Action::kReopen && countdown_seconds == 0 &&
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
      ports_.run.remote_diagnostic(is_run_action(action) ? "start_error" : "capture_error",
                                   setup_action_text(action), e.what());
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
  countdown(action, action == Action::kReopen ? std::max(countdown_seconds, 0) : 5);
}

void SetupFlows::validate_armed(SetupAction action) {
  const SetupVariables& v = ports_.variables;
  limits(Json(v.rate.get()), Json(v.seconds.get()));
  if (action == Action::kStart || action == Action::kReopen) ports_.run.read_break_settings();
  if (!state.target) throw ValueError("Capture the permit slot first. Start has not been armed.");
  follow_idle_window();
  if (action == Action::kLoopStart) current_loop_settings(true);
  // The handlers are built only to prove that the captures they need exist; the run start
  // builds its own at zero.
  if (action == Action::kReopen) {
    auto_name_handler(true);
    auto_retry_handler();
  }
  if (action == Action::kStart) {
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
  if (action == Action::kReopen && ports_.desktop.foreground() == game) return;
  // A window that did not come to the front is no refusal: the hints ask for the focus.
  ports_.desktop.activate(game);
}

void SetupFlows::countdown(SetupAction action, int remaining) {
  pending_ = 0;
  if (remaining > 0) {
    ports_.variables.hint.set(countdown_hint(action, remaining));
    pending_ = ports_.scheduler.after(
        1000, [this, action, remaining] { countdown(action, remaining - 1); });
    return;
  }
  const auto fail = [&](const char* text) {
    ports_.run.remote_diagnostic("capture_error", setup_action_text(action), text);
    ports_.variables.hint.set(text);
  };
  try {
    perform(action);
    if (is_reported_capture(action)) {
      ports_.run.remote_diagnostic("capture_success", setup_action_text(action), {});
    }
  } catch (const std::exception& e) {
    fail(e.what());
  } catch (...) {
    fail("Unexpected error.");
  }
}

void SetupFlows::perform(SetupAction action) {
  if (action != Action::kCapture) follow_idle_window();
  switch (action) {
    case Action::kCapture:
      return capture_permit();
    case Action::kHeader:
    case Action::kField:
    case Action::kOk:
      return capture_dialog(setup_action_text(action));
    case Action::kRetryHeader:
    case Action::kRetryOk:
      return capture_retry(setup_action_text(action));
    case Action::kDetect:
      return detect_visible_dialog();
    case Action::kLoopStart:
      return start(RunKind::kRelisting);
    case Action::kLoopEtc:
    case Action::kLoopItem:
    case Action::kLoopCash:
    case Action::kLoopOpen:
    case Action::kLoopConfirmHeader:
    case Action::kLoopConfirmOk:
    case Action::kLoopSale:
      return capture_loop(loop_capture_key(action));
    case Action::kReopen:
      return start_reopen();
    case Action::kTest:
      return start(RunKind::kTest);
    case Action::kStart:
      return start(RunKind::kPermit);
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
