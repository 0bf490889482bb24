// The window's dependent inputs and capture indicators as recordings: every configure call in
// order, and the state each widget was left in. A call can be made to fail with ui::TkError, as Tk
// fails a destroyed widget.
//
//   RecordingInputs inputs;
//   refresh_dependent_controls(inputs, switches);
//   EXPECT_EQ(inputs.states.at("slow_rate"), ui::WidgetState::kDisabled);
//
//   RecordingIndicators badges;
//   apply_indicators(view, badges);
//   EXPECT_EQ(badges.badge_texts(), (std::vector<std::string>{"Permit: Captured", ...}));
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/setup/dependent_controls.h"
#include "ui/setup/indicator_view.h"

namespace varn::test {

// The window's attribute name of each named dependent input: "fixed_rate_input", ...
std::string input_name(ui::DependentInput input);

class RecordingInputs final : public ui::DependentInputs {
 public:
  bool built() const override { return is_built; }
  void set_state(ui::DependentInput input, ui::WidgetState state) override;
  std::vector<std::string> pacing_names() const override { return names; }
  void set_pacing_state(const std::string& name, ui::WidgetState state) override;

  bool is_built = true;
  // The Pacing page's entries in the window's order.
  std::vector<std::string> names{"rate_min",  "rate_max",    "rate_interval", "click_min",
                                 "click_max", "seconds_min", "seconds_max",   "slow_rate"};
  // The state each input was last set to, by input name or pacing name.
  std::map<std::string, ui::WidgetState> states;
  // "name=normal" per call, in order.
  std::vector<std::string> calls;
  // The call with this index (0 = the first) throws TkError instead; nullopt: none does.
  std::optional<std::size_t> fail_at;

 private:
  void record(const std::string& name, ui::WidgetState state);
};

class RecordingIndicators final : public ui::IndicatorWidgets {
 public:
  void show_detail(ui::CaptureKey key, const ui::LabelLook& look) override;
  void set_mouse_capture_buttons(ui::WidgetState state) override;
  void show_badge(ui::Badge badge, const ui::LabelLook& look) override;

  // The texts of the permit, store-name and popup badges as last shown ("" before any).
  std::vector<std::string> badge_texts() const;

  std::map<ui::CaptureKey, ui::LabelLook> details;
  std::map<ui::Badge, ui::LabelLook> badges;
  std::optional<ui::WidgetState> mouse_buttons;
  // "detail name_header", "buttons normal", "badge permit", in call order.
  std::vector<std::string> calls;
};

}  // namespace varn::test
