#include "ui/setup/setup_flows.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "core/error.h"
#include "desktop/patch_grid.h"
#include "recognition/patch_compare.h"

namespace varn::ui {
namespace {

using namespace setup_text;

Json rect_list(const WindowRect& rect) {
  return Json::array({rect.left, rect.top, rect.right, rect.bottom});
}

Point shifted(Point p, WindowOffset d) { return {p.x + d.dx, p.y + d.dy}; }

}  // namespace

SetupFlows::SetupFlows(SetupPorts ports, SetupState initial)
    : state(std::move(initial)), ports_(std::move(ports)) {}

SetupFlows::~SetupFlows() { cancel_countdown(); }

bool SetupFlows::bound_to_target(const std::optional<CalibrationBinding>& binding) const {
  return state.target && binding &&
         *binding == CalibrationBinding{state.target->identity(), state.target->rect()};
}

CaptureIndicators SetupFlows::flags() const {
  return capture_indicators(state.target, state.dialog_cal, state.dialog_target, state.retry_cal,
                            state.retry_target, state.capture_window_valid);
}

// --- Dependent inputs and indicators ---

void SetupFlows::refresh_setup_summary() {
  ui::refresh_setup_summary(ports_.inputs, ports_.variables.switches);
}

void SetupFlows::refresh_capture_indicators() {
  refresh_setup_summary();
  const bool enter = ports_.variables.confirm_enter.get();
  const bool window_lost = state.target.has_value() && !state.capture_window_valid;
  apply_indicators(render_indicators(flags(), enter, window_lost), ports_.indicators);
}

void SetupFlows::change_confirmation_mode() {
  ports_.stop_run();
  refresh_capture_indicators();
  ports_.variables.hint.set(
      ports_.variables.confirm_enter.get()
          ? "Fast Enter mode selected. Only message captures are required."
          : "Mouse confirmation selected. Capture the name field and OK buttons too.");
}

// --- Following the game window ---

void SetupFlows::follow_idle_window() {
  if (!state.target || ports_.session.active) return;
  const Target old = *state.target;
  const WindowHandle handle = old.identity().handle;
  if (ports_.desktop.identity(handle) != old.identity()) throw ValueError(kGameClosed);
  const WindowRect rect = ports_.desktop.rect(handle);
  const WindowOffset d = window_offset(old.rect(), rect);
  if (d.dx == 0 && d.dy == 0) return;

  // Everything moved is built before the first change, so a refusal of the relisting move leaves
  // every capture where it was.
  const CalibrationBinding old_binding{old.identity(), old.rect()};
  const CalibrationBinding new_binding{old.identity(), rect};
  const bool move_name = state.dialog_target == old_binding;
  const bool move_retry = state.retry_target == old_binding;
  const bool move_loop = state.loop_config.is_object() && state.loop_config.contains("rect") &&
                         state.loop_config.at("rect") == rect_list(old.rect());
  DialogCalibration name =
      move_name ? move_calibration(state.dialog_cal, d.dx, d.dy) : DialogCalibration{};
  DialogCalibration retry =
      move_retry ? move_calibration(state.retry_cal, d.dx, d.dy) : DialogCalibration{};
  Json loop = move_loop ? move_loop_captures(state.loop_config, rect) : Json{};

  if (move_name) {
    state.dialog_cal = std::move(name);
    state.dialog_target = new_binding;
  }
  if (move_retry) {
    state.retry_cal = std::move(retry);
    state.retry_target = new_binding;
  }
  if (move_loop) state.loop_config = std::move(loop);
  state.target.emplace(old.identity(), shifted(old.point(), d), rect);
  state.capture_window_valid = true;
}

void SetupFlows::check_capture_window() {
  if (!state.target) {
    state.capture_window_valid = true;
  } else {
    try {
      follow_idle_window();
      const Target& target = *state.target;
      const WindowHandle handle = target.identity().handle;
      // The rectangle is asked for only while the identity holds.
      state.capture_window_valid = ports_.desktop.identity(handle) == target.identity() &&
                                   ports_.desktop.rect(handle) == target.rect();
    } catch (const ValueError&) {
      state.capture_window_valid = false;
    } catch (const OsError&) {
      state.capture_window_valid = false;
    }
  }
  refresh_capture_indicators();
}

// --- The dialog captures file ---

void SetupFlows::persist_dialog_captures() {
  if (!state.target) throw std::logic_error("persist_dialog_captures needs a permit target");
  refresh_capture_indicators();
  const auto warn = [this](const Error& e) {
    ports_.variables.hint.set(
        std::string("Capture works for this session, but could not be saved: ") + e.what());
  };
  try {
    write_dialog_captures(ports_.dialog_settings_path, state.target->rect(), state.dialog_cal,
                          state.retry_cal, ports_.size_limits.dialog_captures);
  } catch (const OsError& e) {
    warn(e);
  } catch (const ValueError& e) {
    warn(e);
  }
}

void SetupFlows::restore_dialog_captures() {
  if (!state.target) throw std::logic_error("restore_dialog_captures needs a permit target");
  const std::optional<DialogCaptures> saved =
      read_dialog_captures(ports_.dialog_settings_path, state.target->rect());
  if (!saved) return;
  const CalibrationBinding binding{state.target->identity(), state.target->rect()};
  if (state.dialog_cal.empty() && !saved->name.empty()) {
    state.dialog_cal = saved->name;
    state.dialog_target = binding;
    ports_.variables.dialog_hint.set(
        "Saved store-name locations restored. Check the same dialog layout before use.");
  }
  if (state.retry_cal.empty() && !saved->retry.empty()) {
    state.retry_cal = saved->retry;
    state.retry_target = binding;
    ports_.variables.retry_hint.set(
        "Saved failure-popup locations restored. Check the same dialog layout before use.");
  }
  refresh_capture_indicators();
}

// --- Capturing at the cursor ---

const Target& SetupFlows::require_focused_target(const char* no_target, const char* not_focused) {
  if (!state.target) throw ValueError(no_target);
  const Target& target = *state.target;
  if (ports_.desktop.foreground() != target.identity()) throw ValueError(not_focused);
  // Only a focused window's rectangle is asked for.
  if (ports_.desktop.rect(target.identity().handle) != target.rect()) {
    throw ValueError(not_focused);
  }
  return target;
}

DialogCalibration SetupFlows::capture_at_cursor(const DialogCalibration& current, bool header,
                                                std::optional<Point> DialogCalibration::*second,
                                                const CaptureSentences& say) {
  const Target& target = require_focused_target(
      "Capture the permit first.", "Focus the captured game; recapture if the window moved.");
  const Point point = ports_.desktop.cursor();
  if (ports_.desktop.owner(point) != target.identity()) throw ValueError(say.outside);
  DialogCalibration cal;
  if (header) {
    cal.header = point;
    cal.sample = ports_.desktop.patch(point);
    if (!distinctive_patch(cal.sample)) throw ValueError(say.solid);
  } else {
    if (!current.header) throw ValueError(say.no_header);
    // The saved sample decides the background and the feature positions.
    if (!patch_match(current.sample, ports_.desktop.patch(*current.header))) {
      throw ValueError(say.not_visible);
    }
    cal = current;
    cal.*second = point;
  }
  return cal;
}

void SetupFlows::capture_dialog(std::string_view action) {
  const bool header = action == "header";
  if (!header && action != "field" && action != "ok") {
    throw std::invalid_argument("capture_dialog takes \"header\", \"field\" or \"ok\"");
  }
  DialogCalibration cal = capture_at_cursor(
      state.dialog_cal, header,
      action == "field" ? &DialogCalibration::field : &DialogCalibration::ok,
      {.outside = "Hover inside the game dialog.",
       .solid = "Header sample is a solid color. Hover over the dialog title TEXT and try again.",
       .no_header = "Capture the dialog header first.",
       .not_visible = "Captured header is not visible. Keep the same empty name dialog open."});

  // Every test has passed: from here on the capture takes effect.
  state.dialog_cal = std::move(cal);
  if (header) {
    state.dialog_target = CalibrationBinding{state.target->identity(), state.target->rect()};
  }
  const DialogCalibration& now = state.dialog_cal;
  const bool complete = ports_.variables.confirm_enter.get()
                            ? now.header && !now.sample.empty()
                            : now.header && !now.sample.empty() && now.field && now.ok;
  ports_.variables.dialog_hint.set(
      complete ? "All captures ready. Review the name, enable automation, then return to Clicker."
               : "Captured " + std::string(action) + ". Continue with the remaining captures.");
  ports_.variables.hint.set(
      "Dialog capture saved for this session. No typing or clicking was sent.");
  persist_dialog_captures();
}

void SetupFlows::capture_retry(std::string_view action) {
  const bool header = action == "retry_header";
  // The popup's second capture is its OK button, whatever the action word.
  DialogCalibration cal =
      capture_at_cursor(state.retry_cal, header, &DialogCalibration::ok,
                        {.outside = "Hover inside the failure popup.",
                         .solid = "Capture the failure TEXT, not a solid background.",
                         .no_header = "Capture the failure message first.",
                         .not_visible = "The captured failure message is no longer visible."});

  state.retry_cal = std::move(cal);
  if (header) {
    state.retry_target = CalibrationBinding{state.target->identity(), state.target->rect()};
  }
  ports_.variables.retry_hint.set(ports_.variables.confirm_enter.get() || state.retry_cal.ok
                                      ? "Ready. Enable retry, then return to Clicker."
                                      : "Message captured. Now capture this popup’s OK button.");
  ports_.variables.hint.set("Failure-popup capture saved. No click was sent.");
  persist_dialog_captures();
}

// --- Recognising a visible dialog ---

void SetupFlows::detect_visible_dialog() {
  const Target& target =
      require_focused_target("Capture the permit first so the game window is known.",
                             "Focus the captured game. Recapture the permit if its window moved.");
  const WindowRect& rect = target.rect();  // the window's live rectangle, as just tested
  const ScreenFrame frame = ports_.desktop.frame(target.identity());
  const ShopDialogMatch match = ports_.recognisers.shop_dialog(frame);

  const auto on_screen = [&rect](Point p) { return Point{rect.left + p.x, rect.top + p.y}; };
  DialogCalibration cal;
  cal.header = on_screen(match.header);
  if (match.field) cal.field = on_screen(*match.field);
  cal.ok = on_screen(match.ok);
  for (const std::optional<Point>& p : {cal.header, cal.field, cal.ok}) {
    if (p && ports_.desktop.owner(*p) != target.identity()) {
      throw ValueError(kDetectedCovered);
    }
  }
  cal.sample = ports_.desktop.patch(*cal.header);
  // The frame's own sample on the same grid: the dialog must look the same in both reads.
  if (!patch_match(patch_sample(frame, match.header), cal.sample)) {
    throw ValueError(kDetectionChanged);
  }
  if (!distinctive_patch(cal.sample)) {
    throw ValueError(
        "The detected title sample is not distinctive enough. Use manual header capture.");
  }

  const CalibrationBinding binding{target.identity(), target.rect()};
  const bool name = match.kind == "name";
  if (name) {
    state.dialog_cal = std::move(cal);
    state.dialog_target = binding;
    ports_.variables.dialog_hint.set(
        "Auto-detected name field and OK button. Saved for this window layout.");
  } else {
    state.retry_cal = std::move(cal);
    state.retry_target = binding;
    ports_.variables.retry_hint.set(
        "Auto-detected failure message and OK button. Saved for this window layout.");
  }
  ports_.variables.hint.set(std::string("Detected ") +
                            (name ? "store-name dialog" : "failure popup") +
                            ". Locations saved; no click or typing sent.");
  persist_dialog_captures();
}

}  // namespace varn::ui
