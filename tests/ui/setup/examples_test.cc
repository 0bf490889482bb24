// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/clock.h"
#include "desktop/desktop_api.h"
#include "session/click_session.h"
#include "settings/dialog_captures.h"
#include "settings/target.h"
#include "ui/ports/controls.h"
#include "ui/ports/scheduler.h"
#include "ui/ports/setup_action.h"
#include "ui/ports/variables.h"
#include "ui/setup/dependent_controls.h"
#include "ui/setup/indicator_view.h"
#include "ui/setup/setup_flows.h"
#include "ui/setup/setup_state.h"

namespace varn::ui {
namespace {
// clang-format off

[[maybe_unused]] void dependent_controls_example(DependentInputs& inputs,
                                                 const BoolVariable& vary,
                                                 const BoolVariable& until_success,
                                                 const BoolVariable& auto_name,
                                                 const BoolVariable& breaks,
                                                 const BoolVariable& slow) {
  // example: ui/setup/dependent_controls.h
  OptionSwitches switches{vary, until_success, auto_name, breaks, slow};
  refresh_setup_summary(inputs, switches);   // after each watched write, before each indicator
                                             // refresh
  // end example
}

[[maybe_unused]] void indicator_view_example(const std::optional<Target>& target,
                                             const DialogCalibration& dialog_cal,
                                             const std::optional<CalibrationBinding>& dialog_target,
                                             const DialogCalibration& retry_cal,
                                             const std::optional<CalibrationBinding>& retry_target,
                                             bool capture_window_valid,
                                             const BoolVariable& confirm_enter,
                                             IndicatorWidgets& widgets) {
  // example: ui/setup/indicator_view.h
  CaptureIndicators flags = capture_indicators(target, dialog_cal, dialog_target, retry_cal,
                                               retry_target, capture_window_valid);
  IndicatorView view = render_indicators(flags, confirm_enter.get(),
                                         target && !capture_window_valid);
  apply_indicators(view, widgets);
  // view.badges[1].look: {"Store name: Not captured (2/3)", LabelStyle::kMissing}
  // end example
}

[[maybe_unused]] void setup_flows_example(DesktopApi& desktop, ClickSession& session,
                                          Scheduler& timers, const Clock& clock,
                                          const SetupVariables& variables,
                                          DependentInputs& inputs, IndicatorWidgets& badges,
                                          const std::function<void()>& stop,
                                          const RunControlCalls& run_control,
                                          const std::filesystem::path& folder) {
  // example: ui/setup/setup_flows.h
  SetupFlows flows({.desktop = desktop, .session = session, .scheduler = timers,
                    .clock = clock, .variables = variables, .inputs = inputs,
                    .indicators = badges, .stop_run = [&] { stop(); }, .run = run_control,
                    .dialog_settings_path = folder / "Varnlo Dialogs.json",
                    .loop_settings_path = folder / "Varnlo Loop.json"});
  flows.refresh_capture_indicators();        // once, at the end of the window's construction
  flows.check_capture_window();               // from the poll loop, every 0.5 s
  flows.arm(SetupAction::kHeader);            // a button: 5 s of hints, then capture_dialog
  flows.arm(SetupAction::kReopen, 0);         // the Close & reopen shortcut: at once
  flows.start();                              // the Start / stop shortcut: no countdown
  // end example
}

[[maybe_unused]] void setup_state_example(SetupFlows& flows) {
  // example: ui/setup/setup_state.h
  SetupState before = flows.state;
  flows.capture_permit();   // refused: Varnlo, not the game, is in front
  EXPECT_EQ(flows.state, before);
  // end example
}

[[maybe_unused]] void controls_example(DependentInputs& inputs, DependentInput input,
                                       bool enabled) {
  // example: ui/ports/controls.h
  try {   // inputs: the window's DependentInputs (ui/setup)
    inputs.set_state(input, enabled ? WidgetState::kNormal : WidgetState::kDisabled);
  } catch (const ui::TkError&) { /* the window is being torn down */ }
  // end example
}

[[maybe_unused]] void setup_action_example() {
  // example: ui/ports/setup_action.h
  setup_action_text(SetupAction::kLoopConfirmOk);     // "loop_confirm_ok"
  setup_action_named("retry_header");                 // SetupAction::kRetryHeader
  setup_action_named("reload");                       // nullopt
  // end example
}

[[maybe_unused]] void scheduler_example(Scheduler& scheduler,
                                        const std::function<void()>& save_settings) {
  // example: ui/ports/scheduler.h
  TimerId id = scheduler.after(500, [&] { save_settings(); });
  scheduler.cancel(id);  // a pending save that is no longer wanted
  // end example
}

[[maybe_unused]] void variables_example(const SetupVariables& variables) {
  // example: ui/ports/variables.h
  ui::StringVariable& hint = variables.hint;   // variables: the flows' SetupVariables
  hint.set("Stopped");
  if (variables.confirm_enter.get()) hint.set("Enter confirms the dialogs.");
  // end example
}

// clang-format on
}  // namespace
}  // namespace varn::ui
