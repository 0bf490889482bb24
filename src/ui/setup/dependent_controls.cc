#include "ui/setup/dependent_controls.h"

namespace varn::ui {
namespace {

WidgetState state_for(bool enabled) {
  return enabled ? WidgetState::kNormal : WidgetState::kDisabled;
}

}  // namespace

void refresh_dependent_controls(DependentInputs& inputs, const OptionSwitches& switches) {
  inputs.set_state(DependentInput::kFixedRate, state_for(!switches.vary_enabled.get()));
  inputs.set_state(DependentInput::kTimeLimit, state_for(!switches.until_success.get()));
  inputs.set_state(DependentInput::kStoreName, state_for(switches.auto_enabled.get()));
  for (const std::string& name : inputs.pacing_names()) {
    bool enabled = false;
    if (name == "rate_min" || name == "rate_max" || name == "rate_interval") {
      enabled = switches.vary_enabled.get();
    } else if (name == "slow_rate") {
      // The slow switch is read only with breaks on.
      enabled = switches.break_enabled.get() && switches.slow_enabled.get();
    } else {
      enabled = switches.break_enabled.get();
    }
    inputs.set_pacing_state(name, state_for(enabled));
  }
}

void refresh_setup_summary(DependentInputs& inputs, const OptionSwitches& switches) {
  if (!inputs.built()) return;
  try {
    refresh_dependent_controls(inputs, switches);
  } catch (const TkError&) {
    // A widget that Tk refuses (the window is closing): the next refresh catches up.
  }
}

}  // namespace varn::ui
