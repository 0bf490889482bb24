#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::SetupRig;

DialogCalibration full_calibration(int x) {
  DialogCalibration c;
  c.header = Point{x, 200};
  c.sample = PatchSample(48, Rgb{20, 20, 30});
  for (int i = 0; i < 8; ++i) c.sample[static_cast<std::size_t>(i)] = Rgb{230, 230, 230};
  c.field = Point{x, 240};
  c.ok = Point{x + 50, 300};
  return c;
}

class CaptureIndicatorsFlowTest : public ::testing::Test {
 protected:
  CaptureIndicatorsFlowTest() {
    SetupState& s = rig.flows.state;
    s.target = scene.target();
    s.dialog_cal = full_calibration(400);
    s.dialog_target = CalibrationBinding{scene.identity(), scene.rect()};
    s.retry_cal = full_calibration(420);
    s.retry_cal.field.reset();
    s.retry_target = s.dialog_target;
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
};

TEST_F(CaptureIndicatorsFlowTest, ChangingTheModeStopsTheRunAndShowsWhatTheNewModeNeeds) {
  rig.session.start(rig.flows.state.target, 3, 20);
  const SetupState before = rig.flows.state;

  rig.confirm_enter.value = false;
  rig.flows.change_confirmation_mode();
  EXPECT_EQ(rig.stops, 1);
  EXPECT_FALSE(rig.session.active);
  // The mode sentence replaces the stop's text.
  EXPECT_EQ(rig.hint.value,
            "Mouse confirmation selected. Capture the name field and OK buttons too.");
  EXPECT_EQ(rig.indicators.mouse_buttons, WidgetState::kNormal);
  EXPECT_EQ(rig.indicators.badge_texts(),
            (std::vector<std::string>{"Permit: Captured", "Store name: Captured (3/3)",
                                      "Retry popup: Captured (2/2)"}));

  rig.confirm_enter.value = true;
  rig.flows.change_confirmation_mode();
  EXPECT_EQ(rig.stops, 2);
  EXPECT_EQ(rig.hint.value, "Fast Enter mode selected. Only message captures are required.");
  EXPECT_EQ(rig.indicators.mouse_buttons, WidgetState::kDisabled);
  EXPECT_EQ(rig.indicators.details.at(CaptureKey::kNameOk),
            (LabelLook{"OK button: Not needed", LabelStyle::kOptional}));
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Captured (1/1)");
  // Switching modes never deletes a capture.
  EXPECT_EQ(rig.flows.state, before);
}

TEST_F(CaptureIndicatorsFlowTest, CalibrationsBoundToAnotherWindowOrRectCountAsMissing) {
  rig.confirm_enter.value = false;
  SetupState& s = rig.flows.state;
  s.dialog_target = CalibrationBinding{scene.identity(), {0, 0, 800, 600}};
  s.retry_target = CalibrationBinding{{scene.identity().handle, 1}, scene.rect()};
  rig.flows.refresh_capture_indicators();
  EXPECT_EQ(rig.indicators.badge_texts(),
            (std::vector<std::string>{"Permit: Captured", "Store name: Not captured (0/3)",
                                      "Retry popup: Not captured (0/2)"}));
  EXPECT_EQ(rig.indicators.details.at(CaptureKey::kNameHeader),
            (LabelLook{"Message: Not captured", LabelStyle::kMissing}));
}

TEST_F(CaptureIndicatorsFlowTest, ARefreshBringsTheDependentInputsInLineFirst) {
  rig.auto_enabled.value = true;
  rig.flows.refresh_capture_indicators();
  EXPECT_EQ(rig.inputs.states.at("store_name_input"), WidgetState::kNormal);
  EXPECT_EQ(rig.indicators.calls.size(), 10u);

  // While the window is being built the inputs stay untouched; the indicators still refresh.
  rig.inputs = test::RecordingInputs{};
  rig.inputs.is_built = false;
  rig.indicators = test::RecordingIndicators{};
  rig.flows.refresh_capture_indicators();
  EXPECT_TRUE(rig.inputs.calls.empty());
  EXPECT_EQ(rig.indicators.calls.size(), 10u);
}

}  // namespace
}  // namespace varn::ui
