// The permit capture, the dialog handlers a run carries, and the starts of permit runs, tests,
// relisting runs and close-and-reopen on the window's one click session.
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "automations/close_reopen.h"
#include "automations/relist_loop.h"
#include "core/error.h"
#include "core/number_text.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using namespace setup_text;

// ASCII lower case: the title test looks for "maple", which no other case mapping can form.
std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool has_message(const DialogCalibration& cal) { return cal.header && !cal.sample.empty(); }

}  // namespace

// --- The permit ---

void SetupFlows::capture_permit() {
  DesktopApi& desktop = ports_.desktop;
  const std::optional<WindowIdentity> front = desktop.foreground();
  if (!front || ascii_lower(desktop.title(front->handle)).find("maple") == std::string::npos) {
    throw ValueError(kPermitUnfocused);
  }
  const Point cursor = desktop.cursor();
  if (desktop.owner(cursor) != *front) throw ValueError(kPermitNotHovered);
  if (state.target && state.target->identity() == *front) {
    // The old target and its captures follow a moved window first; a resized one keeps them.
    try {
      follow_idle_window();
    } catch (const ValueError&) {
    }
  }
  const WindowRect rect = desktop.rect(front->handle);

  state.target = Target(*front, cursor, rect);
  const Json& loop_rect = state.loop_config.at("rect");
  if (loop_rect.is_array() && !loop_rect.empty()) {
    try {
      state.loop_config = move_loop_captures(state.loop_config, rect);
    } catch (const ValueError&) {
      // Taken at another size: they stay as they were and no longer fit.
    }
  }
  state.capture_window_valid = true;
  const CalibrationBinding binding{*front, rect};
  if (state.dialog_target != binding) {
    state.dialog_cal = {};
    state.dialog_target.reset();
    ports_.variables.dialog_hint.set("Not configured. Capture the dialog on this game window.");
  }
  if (state.retry_target != binding) {
    state.retry_cal = {};
    state.retry_target.reset();
    ports_.variables.retry_hint.set(
        "Not configured. Capture the failure popup for this game window.");
  }
  restore_dialog_captures();
  ports_.variables.hint.set("Permit slot (" + std::to_string(cursor.x) + ", " +
                            std::to_string(cursor.y) + ") captured. Focus game; " +
                            ports_.run.start_shortcut_label() + " starts.");
  refresh_capture_indicators();
}

// --- Dialog handlers ---

std::unique_ptr<AutoName> SetupFlows::auto_name_handler(bool submit) {
  if (!bound_to_target(state.dialog_target)) {
    throw ValueError(kNameNotCaptured);
  }
  const bool enter = ports_.variables.confirm_enter.get();
  const DialogCalibration& cal = state.dialog_cal;
  const bool mouse_clicks = !enter && submit;
  if (!has_message(cal) || (mouse_clicks && (!cal.field || !cal.ok))) {
    throw ValueError(kNameMessageMissing);
  }
  // The constructor refuses the store name, so that sentence comes after both capture tests.
  return std::make_unique<AutoName>(ports_.desktop, *state.target, cal,
                                    ports_.variables.store_name.get(), ports_.run.stop_keys(),
                                    ports_.clock, submit, enter);
}

std::unique_ptr<AutoRetry> SetupFlows::auto_retry_handler() {
  const bool enter = ports_.variables.confirm_enter.get();
  const DialogCalibration& cal = state.retry_cal;
  if (!bound_to_target(state.retry_target) || !has_message(cal) || (!enter && !cal.ok)) {
    throw ValueError(kRetryMessageMissing);
  }
  return std::make_unique<AutoRetry>(ports_.desktop, *state.target, cal, ports_.run.stop_keys(),
                                     ports_.clock, ports_.variables.switches.until_success.get(),
                                     enter);
}

// --- Runs ---

void SetupFlows::start(RunKind kind) {
  const auto fail = [&](const Error& e) {
    const std::string text = e.what();
    if (kind == RunKind::kRelisting) ports_.session.stop(kRelistingSetupFailed);
    ports_.run.remote_diagnostic("start_error", kind == RunKind::kTest ? "test" : "start", text);
    ports_.variables.hint.set(text);
  };
  try {
    start_run(kind);
  } catch (const ValueError& e) {
    fail(e);
  } catch (const OsError& e) {
    fail(e);
  }
}

void SetupFlows::start_run(RunKind kind) {
  const SetupVariables& v = ports_.variables;
  ClickSession& session = ports_.session;
  const bool test = kind == RunKind::kTest;
  const bool relisting = kind == RunKind::kRelisting;

  const std::string block = ports_.run.run_block_reason();
  if (!block.empty()) throw ValueError(block);
  const Json loop_settings = relisting ? current_loop_settings(true) : Json();
  const bool keep_trying = (v.switches.until_success.get() || relisting) && !test;
  const bool auto_name = v.switches.auto_enabled.get();
  const bool retry = v.retry_enabled.get();
  if (keep_trying && !retry) throw ValueError(kKeepTryingNeedsRetry);
  std::unique_ptr<AutoName> name_handler =
      (auto_name || keep_trying) && !test ? auto_name_handler(auto_name) : nullptr;
  std::unique_ptr<AutoRetry> retry_handler = retry && !test ? auto_retry_handler() : nullptr;
  std::optional<BreakConfig> breaks;
  if (kind == RunKind::kPermit) breaks = ports_.run.read_break_settings();

  const std::string seconds = v.seconds.get();
  session.start(state.target, Json(v.rate.get()), Json(seconds),
                test ? std::optional<std::int64_t>(2) : std::nullopt, breaks);
  // The start reset the handler, keep-trying and worker fields, so they are set after it.
  session.auto_name = std::move(name_handler);
  session.auto_retry = std::move(retry_handler);
  session.until_success = keep_trying;
  if (relisting) session.loop = std::make_unique<RelistLoop>(session, loop_settings);

  ports_.run.start_heartbeat();
  ports_.run.record_run("start", Json{{"until_success", keep_trying},
                                      {"seconds", parse_number(seconds)},
                                      {"breaks", break_config_json(session.break_config)}});
  ports_.variables.hint.set(session.reason);
}

void SetupFlows::start_reopen() {
  const auto fail = [&](const Error& e) {
    ports_.run.remote_diagnostic("start_error", "reopen", e.what());
    ports_.variables.hint.set(e.what());
  };
  try {
    start_reopen_run();
  } catch (const ValueError& e) {
    fail(e);
  } catch (const OsError& e) {
    fail(e);
  }
}

void SetupFlows::start_reopen_run() {
  const SetupVariables& v = ports_.variables;
  ClickSession& session = ports_.session;

  const std::string block = ports_.run.run_block_reason();
  if (!block.empty()) throw ValueError(block);
  if (!state.target) throw ValueError(kReopenNeedsPermit);
  const Target target = *state.target;
  // Always names the store and dismisses popups without a limit, whatever the switches say.
  std::unique_ptr<AutoName> name_handler = auto_name_handler(true);
  std::unique_ptr<AutoRetry> retry_handler = auto_retry_handler();
  retry_handler->unlimited = true;
  BreakConfig breaks = ports_.run.read_break_settings();
  breaks.enabled = false;

  // The window check comes before any screen capture.
  session.target = target;
  session.check_target();
  const ScreenFrame frame = ports_.desktop.frame(target.identity());
  const OwnerStoreMatch store = ports_.recognisers.owner_store(frame);
  const WindowRect& rect = target.rect();
  const StorePoints points{{store.button.x + rect.left, store.button.y + rect.top},
                           {store.sold.x + rect.left, store.sold.y + rect.top}};
  // Samples the open store's look at both points at once.
  auto worker = std::make_unique<CloseReopen>(
      ports_.desktop, target, points, ports_.run.stop_keys(), ports_.clock, v.confirm_enter.get());

  session.start(target, Json(v.rate.get()), Json(v.seconds.get()), std::nullopt, breaks);
  name_handler->poll_interval = 0.01;
  session.auto_name = std::move(name_handler);
  session.auto_retry = std::move(retry_handler);
  session.until_success = true;
  session.reopen = std::move(worker);

  ports_.run.start_heartbeat();
  ports_.run.record_run("close_reopen_start", Json::object());
  ports_.variables.hint.set(
      "Closing your store once, then reopening with your saved name. Stop remains available.");
}

}  // namespace varn::ui
