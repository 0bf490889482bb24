#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "recognition/patch_compare.h"
#include "recognition/shop_dialog.h"
#include "settings/dialog_captures.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::failure_text;
using test::SetupRig;
using test::ShopDialog;
using test::to_win32;

constexpr const char* kNoUnique =
    "ValueError: No unique supported shop dialog found. Keep it visible, or use the manual "
    "capture buttons.";

Point centre(const PanelBox& b) { return {b.left + b.width / 2, b.top + b.height / 2}; }

// The game away from the screen's corner, so frame points and screen points differ.
constexpr WindowRect kGame{260, 130, 1060, 730};

class DialogDetectionTest : public ::testing::Test {
 public:  // the refusal table's steps reach in
  DialogDetectionTest() { rig.flows.state.target = scene.target(); }

  CalibrationBinding here() const { return {scene.identity(), scene.rect()}; }
  std::optional<DialogCaptures> saved() const {
    return read_dialog_captures(rig.dialog_file(), scene.rect());
  }
  // A calibration of the other dialog that a detection must leave alone.
  void give_popup_calibration() {
    DialogCalibration popup;
    popup.header = Point{700, 500};
    popup.sample = PatchSample(48, Rgb{1, 2, 3});
    for (int i = 0; i < 8; ++i) popup.sample[static_cast<std::size_t>(i)] = Rgb{200, 200, 200};
    rig.flows.state.retry_cal = popup;
    rig.flows.state.retry_target = here();
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world, kGame};
  SetupRig rig{world, clock};
};

TEST_F(DialogDetectionTest, StoresTheStoreNameDialogAtItsFramePointsPlusTheWindowOrigin) {
  scene.show(ShopDialog::kName, {90, 200});
  give_popup_calibration();
  // A manual capture taken before: the detection replaces it whole.
  DialogCalibration manual;
  manual.header = Point{300, 300};
  manual.sample = PatchSample(48, Rgb{9, 9, 9});
  manual.ok = Point{320, 340};
  rig.flows.state.dialog_cal = manual;
  const SetupState before = rig.flows.state;

  world.clear_calls();
  ASSERT_EQ(failure_text([&] { rig.flows.detect_visible_dialog(); }), "(none)");
  // One copy of the whole window and one patch read: the frame's own sample needs no screen.
  EXPECT_EQ(world.calls("BitBlt").size(), 2u);

  const ShopDialogMatch match = detect_shop_dialog(rig.desktop.frame(scene.identity()));
  const auto screen = [](Point p) { return Point{p.x + kGame.left, p.y + kGame.top}; };
  const reference::ShopDialogLayout painted = scene.layout(ShopDialog::kName);
  DialogCalibration expected;
  expected.header = screen(match.header);
  expected.sample = rig.desktop.patch(*expected.header);
  expected.field = screen(*match.field);
  expected.ok = screen(match.ok);
  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.dialog_cal, expected);
  // The points lie on the painted dialog's parts.
  EXPECT_EQ(expected.ok, painted.ok);
  EXPECT_EQ(expected.field, painted.field);
  EXPECT_LE(std::abs(expected.header->x - centre(painted.header).x), 2);
  EXPECT_LE(std::abs(expected.header->y - centre(painted.header).y), 2);
  EXPECT_TRUE(distinctive_patch(expected.sample));

  EXPECT_EQ(s.dialog_target, here());
  EXPECT_EQ(s.retry_cal, before.retry_cal);
  EXPECT_EQ(s.retry_target, before.retry_target);
  EXPECT_EQ(rig.dialog_hint.value,
            "Auto-detected name field and OK button. Saved for this window layout.");
  EXPECT_EQ(rig.retry_hint.value, test::kInitialRetryHint);
  EXPECT_EQ(rig.hint.value,
            "Detected store-name dialog. Locations saved; no click or typing sent.");
  EXPECT_EQ(saved(), (DialogCaptures{s.dialog_cal, s.retry_cal}));
  // Enter mode (the default) needs none of them, yet the field and OK points are stored.
  EXPECT_TRUE(rig.confirm_enter.value);
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Captured (1/1)");
  EXPECT_TRUE(world.input_log().empty());
}

TEST_F(DialogDetectionTest, APopupLeavesTheStoreNameCalibration) {
  scene.show(ShopDialog::kRetry, {300, 120});
  DialogCalibration name;
  name.header = Point{400, 200};
  name.sample = PatchSample(48, Rgb{1, 2, 3});
  rig.flows.state.dialog_cal = name;
  rig.flows.state.dialog_target = here();

  ASSERT_EQ(failure_text([&] { rig.flows.detect_visible_dialog(); }), "(none)");

  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.dialog_cal, name);
  // The OK point lies on the painted button (57 x 26).
  const Point ok = scene.layout(ShopDialog::kRetry).ok;
  ASSERT_TRUE(s.retry_cal.ok);
  EXPECT_LE(std::abs(s.retry_cal.ok->x - ok.x), 28);
  EXPECT_LE(std::abs(s.retry_cal.ok->y - ok.y), 13);
  EXPECT_FALSE(s.retry_cal.field);
  EXPECT_EQ(s.retry_target, here());
  EXPECT_EQ(rig.retry_hint.value,
            "Auto-detected failure message and OK button. Saved for this window layout.");
  EXPECT_EQ(rig.dialog_hint.value, test::kInitialDialogHint);
  EXPECT_EQ(rig.hint.value, "Detected failure popup. Locations saved; no click or typing sent.");
}

TEST_F(DialogDetectionTest, AddsTheTargetsLeftAndTopToTheMatchsFramePoints) {
  scene.move_by(100 - kGame.left, 50 - kGame.top);  // the window at (100, 50)
  rig.flows.state.target = scene.target();
  // A popup whose header text is centred on frame point (400, 120).
  const Point offset =
      centre(reference::shop_dialog_layout(ShopDialog::kRetry, 1.0, {0, 0}).header);
  scene.show(ShopDialog::kRetry, {400 - offset.x, 120 - offset.y});
  rig.shop_dialog = [](const ScreenFrame&) {
    return ShopDialogMatch{"retry", {400, 120}, {410, 190}, 0.95, std::nullopt};
  };

  ASSERT_EQ(failure_text([&] { rig.flows.detect_visible_dialog(); }), "(none)");
  EXPECT_EQ(rig.flows.state.retry_cal.header, (Point{500, 170}));
  EXPECT_EQ(rig.flows.state.retry_cal.ok, (Point{510, 240}));
}

struct Refusal {
  const char* name;
  std::function<void(DialogDetectionTest&)> arrange;
  const char* error;
};

class DetectionRefusalTest : public DialogDetectionTest,
                             public ::testing::WithParamInterface<Refusal> {};

const Refusal kRefusals[] = {
    {"NoPermit", [](DialogDetectionTest& t) { t.rig.flows.state.target.reset(); },
     "ValueError: Capture the permit first so the game window is known."},
    {"GameNotInFront",
     [](DialogDetectionTest& t) {
       t.world.set_foreground(t.world.create_window({.pid = 31, .rect = {0, 0, 50, 50}}));
     },
     "ValueError: Focus the captured game. Recapture the permit if its window moved."},
    {"GameMovedAndNotFollowed", [](DialogDetectionTest& t) { t.scene.move_by(40, -10); },
     "ValueError: Focus the captured game. Recapture the permit if its window moved."},
    {"WindowTooSmallToDetectIn",
     [](DialogDetectionTest& t) {
       t.scene.resize_by(-720, 0);  // 80 pixels wide
       t.rig.flows.state.target = t.scene.target();
     },
     "ValueError: Unsupported game window size for dialog detection."},
    {"BothDialogsVisible",
     [](DialogDetectionTest& t) {
       t.scene.show(ShopDialog::kRetry, {141, 360});
     },
     kNoUnique},
    {"NoDialogVisible", [](DialogDetectionTest& t) { t.scene.hide(ShopDialog::kName); }, kNoUnique},
    {"OkButtonUnderAnotherWindow",
     [](DialogDetectionTest& t) {
       // A window that shows the same pixels as the game below it: only the owner test sees it.
       const Point ok = t.scene.layout(ShopDialog::kName).ok;
       const win32::RECT area{ok.x - 2, ok.y - 2, ok.x + 3, ok.y + 3};
       const sim::Surface below = t.world.snapshot(area);
       t.world.create_window(
           {.pid = 31, .rect = area, .painter = [below](sim::Surface& s) { s.bgra = below.bgra; }});
     },
     "ValueError: Part of the detected dialog is covered. Uncover it and try again."},
    {"DialogClosedDuringDetection",
     [](DialogDetectionTest& t) {
       t.rig.shop_dialog = [&t](const ScreenFrame& frame) {
         ShopDialogMatch m = detect_shop_dialog(frame);
         t.scene.hide(ShopDialog::kName);
         return m;
       };
     },
     "ValueError: The dialog changed during detection. Keep it open and try again."},
    {"PlainTitleSample",
     [](DialogDetectionTest& t) {
       const WindowRect r = t.scene.rect();
       const Point plain{t.scene.plain_point().x - r.left, t.scene.plain_point().y - r.top};
       t.rig.shop_dialog = [plain](const ScreenFrame&) {
         return ShopDialogMatch{
             "name", plain, {plain.x + 30, plain.y}, 0.95, Point{plain.x, plain.y + 5}};
       };
     },
     "ValueError: The detected title sample is not distinctive enough. Use manual header "
     "capture."},
    {"ScreenUnreadable",
     [](DialogDetectionTest& t) { t.world.fail("BitBlt", {.result = 0, .count = -1}); },
     "OsError: Cannot read the visible game screen."},
};

TEST_P(DetectionRefusalTest, ChangesNothing) {
  scene.show(ShopDialog::kName);
  give_popup_calibration();
  GetParam().arrange(*this);
  const SetupRig::Snapshot before = rig.snapshot();

  EXPECT_EQ(failure_text([&] { rig.flows.detect_visible_dialog(); }), GetParam().error);
  EXPECT_EQ(rig.snapshot(), before);
  EXPECT_TRUE(rig.dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DetectionRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varn::ui
