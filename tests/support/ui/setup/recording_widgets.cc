#include "support/ui/setup/recording_widgets.h"

#include "ui/ports/controls.h"

namespace varn::test {

std::string input_name(ui::DependentInput input) {
  switch (input) {
    case ui::DependentInput::kFixedRate:
      return "fixed_rate_input";
    case ui::DependentInput::kTimeLimit:
      return "time_limit_input";
    case ui::DependentInput::kStoreName:
      return "store_name_input";
  }
  return "?";
}

void RecordingInputs::record(const std::string& name, ui::WidgetState state) {
  if (fail_at && calls.size() == *fail_at) {
    fail_at.reset();
    throw ui::TkError("invalid command name \".pacing." + name + "\"");
  }
  states[name] = state;
  calls.push_back(name + "=" + std::string(ui::widget_state_name(state)));
}

void RecordingInputs::set_state(ui::DependentInput input, ui::WidgetState state) {
  record(input_name(input), state);
}

void RecordingInputs::set_pacing_state(const std::string& name, ui::WidgetState state) {
  record(name, state);
}

void RecordingIndicators::show_detail(ui::CaptureKey key, const ui::LabelLook& look) {
  details[key] = look;
  calls.push_back("detail " + std::string(ui::capture_key_name(key)));
}

void RecordingIndicators::set_mouse_capture_buttons(ui::WidgetState state) {
  mouse_buttons = state;
  calls.push_back("buttons " + std::string(ui::widget_state_name(state)));
}

void RecordingIndicators::show_badge(ui::Badge badge, const ui::LabelLook& look) {
  badges[badge] = look;
  calls.push_back("badge " + std::string(ui::badge_name(badge)));
}

std::vector<std::string> RecordingIndicators::badge_texts() const {
  std::vector<std::string> out;
  for (ui::Badge b : {ui::Badge::kPermit, ui::Badge::kName, ui::Badge::kRetry}) {
    const auto it = badges.find(b);
    out.push_back(it == badges.end() ? "" : it->second.text);
  }
  return out;
}

}  // namespace varn::test
