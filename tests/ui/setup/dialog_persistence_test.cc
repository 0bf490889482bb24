#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "settings/dialog_captures.h"
#include "settings/window_moves.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::SetupRig;
using test::ShopDialog;
using test::to_win32;

constexpr const char* kNameRestored =
    "Saved store-name locations restored. Check the same dialog layout before use.";
constexpr const char* kRetryRestored =
    "Saved failure-popup locations restored. Check the same dialog layout before use.";

// The calibrations of both dialogs as the scene shows them now, read through the desktop.
class DialogPersistenceTest : public ::testing::Test {
 protected:
  DialogPersistenceTest() {
    scene.show(ShopDialog::kName);
    scene.show(ShopDialog::kRetry, {141, 360});
    name = calibration(ShopDialog::kName);
    retry = calibration(ShopDialog::kRetry);
    retry.field.reset();
  }

  DialogCalibration calibration(ShopDialog kind) {
    const reference::ShopDialogLayout l = scene.layout(kind);
    DialogCalibration c;
    c.header = scene.header_centre(kind);
    c.sample = rig.desktop.patch(*c.header);
    c.field = l.field;
    c.ok = l.ok;
    return c;
  }

  // The permit captured in the scene's window as it is now (the permit capture's own steps come
  // with the arming flow); then the saved captures come back.
  void capture_permit_and_restore() {
    rig.flows.state.target = scene.target();
    rig.flows.restore_dialog_captures();
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
  DialogCalibration name;
  DialogCalibration retry;
};

TEST_F(DialogPersistenceTest, ARestoreShiftsBothCalibrationsToTheWindowsNewPosition) {
  write_dialog_captures(rig.dialog_file(), scene.rect(), name, retry);
  scene.move_by(40, -10);
  capture_permit_and_restore();

  const SetupState& s = rig.flows.state;
  const CalibrationBinding here{scene.identity(), scene.rect()};
  EXPECT_EQ(s.dialog_cal, move_calibration(name, 40, -10));
  EXPECT_EQ(s.retry_cal, move_calibration(retry, 40, -10));
  EXPECT_EQ(s.dialog_target, here);
  EXPECT_EQ(s.retry_target, here);
  EXPECT_EQ(rig.dialog_hint.value, kNameRestored);
  EXPECT_EQ(rig.retry_hint.value, kRetryRestored);
  EXPECT_EQ(rig.hint.value, test::kInitialHint);
  EXPECT_EQ(rig.indicators.badge_texts(),
            (std::vector<std::string>{"Permit: Captured", "Store name: Captured (1/1)",
                                      "Retry popup: Captured (1/1)"}));

  // Restored points count without a look at the screen, but the next capture checks the header:
  // the dialogs moved with the window, so the field capture finds it.
  world.set_cursor(to_win32(*scene.layout(ShopDialog::kName).field));
  rig.flows.capture_dialog("field");
  EXPECT_EQ(s.dialog_cal.field, scene.layout(ShopDialog::kName).field);
  scene.hide(ShopDialog::kName);
  EXPECT_EQ(test::failure_text([&] { rig.flows.capture_dialog("ok"); }),
            "ValueError: Captured header is not visible. Keep the same empty name dialog open.");
}

TEST_F(DialogPersistenceTest, AWindowOfAnotherSizeRestoresNothing) {
  write_dialog_captures(rig.dialog_file(), scene.rect(), name, retry);
  scene.resize_by(0, -20);
  rig.flows.state.target = scene.target();
  const SetupRig::Snapshot before = rig.snapshot();
  rig.flows.restore_dialog_captures();
  EXPECT_EQ(rig.snapshot(), before);
  EXPECT_TRUE(rig.indicators.calls.empty());  // not even refreshed
}

TEST_F(DialogPersistenceTest, AFilledCalibrationIsNeverOverwritten) {
  write_dialog_captures(rig.dialog_file(), scene.rect(), name, retry);
  DialogCalibration mine = name;
  mine.header = Point{name.header->x + 5, name.header->y};
  mine.ok.reset();
  rig.flows.state.dialog_cal = mine;
  rig.flows.state.dialog_target = CalibrationBinding{scene.identity(), scene.rect()};
  capture_permit_and_restore();

  EXPECT_EQ(rig.flows.state.dialog_cal, mine);
  EXPECT_EQ(rig.dialog_hint.value, test::kInitialDialogHint);
  EXPECT_EQ(rig.flows.state.retry_cal, retry);
  EXPECT_EQ(rig.retry_hint.value, kRetryRestored);
}

TEST_F(DialogPersistenceTest, AnEmptySavedCalibrationRestoresNothingForItsDialog) {
  write_dialog_captures(rig.dialog_file(), scene.rect(), {}, retry);
  capture_permit_and_restore();
  EXPECT_TRUE(rig.flows.state.dialog_cal.empty());
  EXPECT_FALSE(rig.flows.state.dialog_target);
  EXPECT_EQ(rig.dialog_hint.value, test::kInitialDialogHint);
  EXPECT_EQ(rig.flows.state.retry_cal, retry);
  EXPECT_EQ(rig.retry_hint.value, kRetryRestored);
}

TEST_F(DialogPersistenceTest, AMissingOrDamagedFileRestoresNothing) {
  rig.flows.state.target = scene.target();
  const SetupRig::Snapshot before = rig.snapshot();
  rig.flows.restore_dialog_captures();  // no file yet
  testing::write_file(rig.dialog_file(), "{\"format\": \"varnlo-dialogs\", \"version\": 2}");
  rig.flows.restore_dialog_captures();
  EXPECT_EQ(rig.snapshot(), before);
}

TEST_F(DialogPersistenceTest, EverySaveWritesBothCalibrationsAtTheTargetsRect) {
  rig.flows.state.target = scene.target();
  rig.flows.state.retry_cal = retry;
  rig.flows.state.retry_target = CalibrationBinding{scene.identity(), scene.rect()};
  world.set_cursor(to_win32(*name.header));
  rig.flows.capture_dialog("header");
  EXPECT_EQ(testing::read_file(rig.dialog_file()),
            dialog_captures_text(scene.rect(), rig.flows.state.dialog_cal, retry));
  EXPECT_EQ(rig.dir.entries(), std::vector<std::string>{"Varnlo Dialogs.json"});
}

TEST_F(DialogPersistenceTest, ATooLargeFileIsNotWrittenAndTheCaptureStays) {
  rig.flows.state.target = scene.target();
  rig.flows.state.retry_cal = retry;
  rig.flows.state.retry_cal.sample.resize(2000, Rgb{255, 255, 255});  // no capture makes one
  rig.flows.state.retry_target = CalibrationBinding{scene.identity(), scene.rect()};
  world.set_cursor(to_win32(*name.header));
  EXPECT_EQ(test::failure_text([&] { rig.flows.capture_dialog("header"); }), "(none)");
  EXPECT_EQ(rig.hint.value,
            "Capture works for this session, but could not be saved: Dialog captures exceed the "
            "settings size limit.");
  EXPECT_EQ(rig.flows.state.dialog_cal.header, name.header);
  EXPECT_TRUE(rig.dir.entries().empty());
}

}  // namespace
}  // namespace varn::ui
