// The permit capture: the window in front and the cursor over it become the target; what a new
// capture keeps and what it resets of the window-bound captures; and the refusals, which leave
// everything as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/dialog_captures.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::failure_text;
using test::SetupRig;
using test::to_win32;

constexpr const char* kNameNotConfigured =
    "Not configured. Capture the dialog on this game window.";
constexpr const char* kRetryNotConfigured =
    "Not configured. Capture the failure popup for this game window.";
constexpr const char* kNameRestored =
    "Saved store-name locations restored. Check the same dialog layout before use.";

class PermitCaptureTest : public ::testing::Test {
 protected:
  // The cursor on the scene's permit; the capture then takes exactly scene.target().
  void hover_permit() { world.set_cursor(to_win32(scene.target().point())); }

  // Both calibrations and a relisting record bound to the scene as it is now.
  void capture_everything() {
    test::capture_dialogs(rig.flows.state, scene.target());
    rig.flows.state.loop_config = test::ready_loop_config(scene.rect(), "1", "250");
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
};

TEST_F(PermitCaptureTest, TheFirstCaptureSetsTheTargetAndRestoresSavedDialogsThatFit) {
  write_dialog_captures(rig.dialog_file(), scene.rect(), test::full_calibration(scene.rect()), {});
  hover_permit();
  rig.flows.capture_permit();
  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.target, scene.target());
  EXPECT_TRUE(s.capture_window_valid);
  EXPECT_EQ(s.dialog_cal, test::full_calibration(scene.rect()));
  EXPECT_EQ(s.dialog_target, (CalibrationBinding{scene.identity(), scene.rect()}));
  EXPECT_EQ(rig.dialog_hint.value, kNameRestored);
  // Nothing saved for the popup: its line says so, set before the restore.
  EXPECT_TRUE(s.retry_cal.empty());
  EXPECT_EQ(rig.retry_hint.value, kRetryNotConfigured);
  EXPECT_EQ(rig.hint.value, "Permit slot (720, 490) captured. Focus game; Ctrl+Alt+S starts.");
  EXPECT_EQ(rig.indicators.badge_texts().front(), "Permit: Captured");
}

TEST_F(PermitCaptureTest, ASameSizeMoveKeepsEveryCaptureShifted) {
  capture_everything();
  const SetupState old = rig.flows.state;
  scene.move_by(40, -10);
  hover_permit();
  rig.flows.capture_permit();
  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.target, scene.target());
  EXPECT_EQ(s.dialog_cal, move_calibration(old.dialog_cal, 40, -10));
  EXPECT_EQ(s.retry_cal, move_calibration(old.retry_cal, 40, -10));
  EXPECT_EQ(s.dialog_target, (CalibrationBinding{scene.identity(), scene.rect()}));
  EXPECT_EQ(s.loop_config, move_loop_captures(old.loop_config, scene.rect()));
  EXPECT_EQ(rig.dialog_hint.value, test::kInitialDialogHint);
}

TEST_F(PermitCaptureTest, ASizeChangeEmptiesTheDialogsAndLeavesTheRelistingCaptures) {
  capture_everything();
  const SetupState old = rig.flows.state;
  scene.resize_by(0, 20);
  hover_permit();
  rig.flows.capture_permit();
  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.target, scene.target());
  EXPECT_TRUE(s.dialog_cal.empty());
  EXPECT_FALSE(s.dialog_target);
  EXPECT_TRUE(s.retry_cal.empty());
  EXPECT_EQ(rig.dialog_hint.value, kNameNotConfigured);
  EXPECT_EQ(rig.retry_hint.value, kRetryNotConfigured);
  EXPECT_EQ(s.loop_config, old.loop_config);
}

TEST_F(PermitCaptureTest, AnotherClientWithAnEqualRectangleEmptiesTheDialogs) {
  capture_everything();
  const SetupState old = rig.flows.state;
  DialogScene other(world);  // a second client in front, at the very same place
  world.set_cursor(to_win32(other.target().point()));
  rig.flows.capture_permit();
  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.target, other.target());
  EXPECT_TRUE(s.dialog_cal.empty());
  EXPECT_TRUE(s.retry_cal.empty());
  EXPECT_EQ(rig.dialog_hint.value, kNameNotConfigured);
  // Same size, no move: the relisting captures carry over unchanged.
  EXPECT_EQ(s.loop_config, old.loop_config);
}

TEST_F(PermitCaptureTest, RefusalsLeaveEverythingAsItWas) {
  capture_everything();
  struct Case {
    const char* name;
    std::u16string title;
    bool cursor_outside;
    bool covered;
    bool nothing_in_front;
    const char* failure;
  };
  const std::vector<Case> cases{
      {"own window in front", u"Varnlo", false, false, false,
       "ValueError: Focus MapleStory, not Varnlo."},
      {"no window in front", u"MapleStory", false, false, true,
       "ValueError: Focus MapleStory, not Varnlo."},
      {"cursor outside", u"MapleStory", true, false, false,
       "ValueError: Hover inside the game over the permit."},
      {"cursor over a covering window", u"MapleStory", false, true, false,
       "ValueError: Hover inside the game over the permit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::World w;
    testing::FakeClock fc;
    DialogScene sc(w);
    SetupRig r(w, fc);
    r.flows.state.target = sc.target();
    r.flows.state.dialog_cal = test::full_calibration(sc.rect());
    r.flows.state.dialog_target = CalibrationBinding{sc.identity(), sc.rect()};
    w.set_cursor(to_win32(c.cursor_outside ? Point{5, 5} : sc.target().point()));
    if (c.title != u"MapleStory") {
      w.set_foreground(w.create_window({.pid = 77, .title = c.title, .rect = {0, 0, 50, 50}}));
    }
    if (c.covered) {
      const Point p = sc.target().point();
      w.set_foreground(sc.window());
      w.raise(w.create_window(
          {.pid = 78, .title = u"Chat", .rect = {p.x - 5, p.y - 5, p.x + 5, p.y + 5}}));
    }
    if (c.nothing_in_front) w.set_foreground({});
    const SetupRig::Snapshot before = r.snapshot();
    EXPECT_EQ(failure_text([&] { r.flows.capture_permit(); }), c.failure);
    EXPECT_EQ(r.snapshot(), before);
  }
}

TEST_F(PermitCaptureTest, TheTitleTestIgnoresLetterCase) {
  world.set_title(scene.window(), u"my MAPLE client");
  hover_permit();
  EXPECT_EQ(failure_text([&] { rig.flows.capture_permit(); }), "(none)");
}

}  // namespace
}  // namespace varn::ui
