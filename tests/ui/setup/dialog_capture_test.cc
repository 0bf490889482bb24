#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "recognition/patch_compare.h"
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

constexpr const char* kAllReady =
    "All captures ready. Review the name, enable automation, then return to Clicker.";
constexpr const char* kDialogSaved =
    "Dialog capture saved for this session. No typing or clicking was sent.";
constexpr const char* kRetryReady = "Ready. Enable retry, then return to Clicker.";
constexpr const char* kRetryNeedsOk = "Message captured. Now capture this popup’s OK button.";
constexpr const char* kRetrySaved = "Failure-popup capture saved. No click was sent.";

class DialogCaptureTest : public ::testing::Test {
 public:  // the refusal table's steps reach in
  DialogCaptureTest() {
    rig.flows.state.target = scene.target();
    scene.show(ShopDialog::kName);
    scene.show(ShopDialog::kRetry, {141, 360});
  }

  void hover(Point p) { world.set_cursor(to_win32(p)); }
  reference::ShopDialogLayout name() const { return scene.layout(ShopDialog::kName); }
  reference::ShopDialogLayout popup() const { return scene.layout(ShopDialog::kRetry); }
  CalibrationBinding here() const { return {scene.identity(), scene.rect()}; }

  // Both dialogs fully captured in mouse mode, then the cursor back on the store-name header.
  void capture_everything() {
    rig.confirm_enter.value = false;
    capture("header", scene.header_centre(ShopDialog::kName));
    capture("field", *name().field);
    capture("ok", name().ok);
    capture_retry("retry_header", scene.header_centre(ShopDialog::kRetry));
    capture_retry("retry_ok", popup().ok);
    hover(scene.header_centre(ShopDialog::kName));
  }
  std::optional<DialogCaptures> saved() const {
    return read_dialog_captures(rig.dialog_file(), scene.rect());
  }

  void capture(const char* action, Point at) {
    hover(at);
    rig.flows.capture_dialog(action);
  }
  void capture_retry(const char* action, Point at) {
    hover(at);
    rig.flows.capture_retry(action);
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
};

TEST_F(DialogCaptureTest, InEnterModeTheHeaderAloneCompletesTheStoreNameDialog) {
  const Point header = scene.header_centre(ShopDialog::kName);
  capture("header", header);

  const SetupState& s = rig.flows.state;
  ASSERT_EQ(s.dialog_cal.header, header);
  EXPECT_EQ(s.dialog_cal.sample, rig.desktop.patch(header));
  EXPECT_TRUE(distinctive_patch(s.dialog_cal.sample));
  EXPECT_FALSE(s.dialog_cal.field || s.dialog_cal.ok);
  EXPECT_EQ(s.dialog_target, here());
  EXPECT_EQ(rig.dialog_hint.value, kAllReady);
  EXPECT_EQ(rig.hint.value, kDialogSaved);
  EXPECT_EQ(rig.retry_hint.value, test::kInitialRetryHint);
  EXPECT_EQ(saved(), (DialogCaptures{s.dialog_cal, {}}));
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Captured (1/1)");
  // Reading the cursor and one patch only: nothing went to the game.
  EXPECT_TRUE(world.input_log().empty());
  world.clear_calls();
  capture("header", header);
  ASSERT_EQ(world.calls("BitBlt").size(), 1u);
  EXPECT_EQ(world.calls("BitBlt")[0].args.at(3), 111);  // width
  EXPECT_EQ(world.calls("BitBlt")[0].args.at(4), 19);   // height
}

TEST_F(DialogCaptureTest, InMouseModeEachCaptureSaysWhatIsLeftUntilAllThreeAreIn) {
  rig.confirm_enter.value = false;
  capture("header", scene.header_centre(ShopDialog::kName));
  EXPECT_EQ(rig.dialog_hint.value, "Captured header. Continue with the remaining captures.");
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Not captured (1/3)");
  capture("ok", name().ok);
  EXPECT_EQ(rig.dialog_hint.value, "Captured ok. Continue with the remaining captures.");
  capture("field", *name().field);
  EXPECT_EQ(rig.dialog_hint.value, kAllReady);
  EXPECT_EQ(rig.hint.value, kDialogSaved);
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Captured (3/3)");

  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.dialog_cal.ok, name().ok);
  EXPECT_EQ(s.dialog_cal.field, name().field);
  EXPECT_EQ(s.dialog_target, here());
  EXPECT_EQ(saved(), (DialogCaptures{s.dialog_cal, {}}));

  // A new header drops the field and OK and asks for them again.
  const Point header = scene.header_centre(ShopDialog::kName);
  capture("header", {header.x + 10, header.y});
  EXPECT_EQ(s.dialog_cal.header, (Point{header.x + 10, header.y}));
  EXPECT_FALSE(s.dialog_cal.field || s.dialog_cal.ok);
  EXPECT_EQ(rig.dialog_hint.value, "Captured header. Continue with the remaining captures.");
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Not captured (1/3)");
  EXPECT_EQ(saved()->name, s.dialog_cal);
}

TEST_F(DialogCaptureTest, ThePopupsSecondCaptureLandsUnderOk) {
  capture_retry("retry_header", scene.header_centre(ShopDialog::kRetry));
  EXPECT_EQ(rig.retry_hint.value, kRetryReady);  // Enter mode: the message is enough
  EXPECT_EQ(rig.hint.value, kRetrySaved);
  capture_retry("retry_ok", popup().ok);
  EXPECT_EQ(rig.flows.state.retry_cal.ok, popup().ok);
  EXPECT_EQ(rig.retry_hint.value, kRetryReady);

  // Whatever the action word, the second capture is the OK button.
  const Point elsewhere{popup().ok.x + 3, popup().ok.y};
  capture_retry("field", elsewhere);
  EXPECT_EQ(rig.flows.state.retry_cal.ok, elsewhere);
  EXPECT_FALSE(rig.flows.state.retry_cal.field);
  EXPECT_EQ(rig.flows.state.retry_target, here());
  EXPECT_EQ(saved(), (DialogCaptures{{}, rig.flows.state.retry_cal}));
  EXPECT_EQ(rig.dialog_hint.value, test::kInitialDialogHint);
}

TEST_F(DialogCaptureTest, InMouseModeThePopupAsksForItsOkButton) {
  rig.confirm_enter.value = false;
  capture_retry("retry_header", scene.header_centre(ShopDialog::kRetry));
  EXPECT_EQ(rig.retry_hint.value, kRetryNeedsOk);
  EXPECT_EQ(rig.indicators.badge_texts()[2], "Retry popup: Not captured (1/2)");
  capture_retry("retry_ok", popup().ok);
  EXPECT_EQ(rig.retry_hint.value, kRetryReady);
  EXPECT_EQ(rig.indicators.badge_texts()[2], "Retry popup: Captured (2/2)");
}

// One refusal: what the test arranges first, the capture, and the error it must end with.
struct Refusal {
  const char* name;
  std::function<void(DialogCaptureTest&)> arrange;
  std::function<void(SetupFlows&)> act;
  const char* error;
};

class DialogCaptureRefusalTest : public DialogCaptureTest,
                                 public ::testing::WithParamInterface<Refusal> {};

const auto kHeader = [](SetupFlows& f) { f.capture_dialog("header"); };
const auto kField = [](SetupFlows& f) { f.capture_dialog("field"); };
const auto kRetryHeader = [](SetupFlows& f) { f.capture_retry("retry_header"); };
const auto kRetryOk = [](SetupFlows& f) { f.capture_retry("retry_ok"); };

// The window of another program above the game's dialogs, with the game still in front.
void cover_dialogs(DialogCaptureTest& t) {
  t.capture_everything();
  const WindowRect r = t.scene.rect();
  t.world.create_window(
      {.pid = 31, .title = u"Varnlo", .rect = {r.left, r.top, r.right, r.top + 500}});
}

const Refusal kRefusals[] = {
    {"NoPermit", [](DialogCaptureTest& t) { t.rig.flows.state.target.reset(); }, kHeader,
     "ValueError: Capture the permit first."},
    {"NoPermitPopup", [](DialogCaptureTest& t) { t.rig.flows.state.target.reset(); }, kRetryHeader,
     "ValueError: Capture the permit first."},
    {"GameNotInFront",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.world.set_foreground(t.world.create_window({.pid = 31, .rect = {0, 0, 50, 50}}));
     },
     kField, "ValueError: Focus the captured game; recapture if the window moved."},
    {"GameMovedAndNotFollowed",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.scene.move_by(40, -10);
     },
     kRetryHeader, "ValueError: Focus the captured game; recapture if the window moved."},
    {"CursorOutsideTheGame",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.hover({20, 20});
     },
     kHeader, "ValueError: Hover inside the game dialog."},
    {"AnotherWindowOverTheGame", cover_dialogs, kHeader,
     "ValueError: Hover inside the game dialog."},
    {"AnotherWindowOverThePopup", cover_dialogs, kRetryOk,
     "ValueError: Hover inside the failure popup."},
    {"SolidHeader",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.hover(t.scene.plain_point());
     },
     kHeader,
     "ValueError: Header sample is a solid color. Hover over the dialog title TEXT and try "
     "again."},
    {"SolidPopupMessage",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.hover(t.scene.plain_point());
     },
     kRetryHeader, "ValueError: Capture the failure TEXT, not a solid background."},
    {"FieldBeforeAnyHeader", [](DialogCaptureTest& t) { t.hover(*t.name().field); }, kField,
     "ValueError: Capture the dialog header first."},
    {"PopupOkBeforeItsMessage", [](DialogCaptureTest& t) { t.hover(t.popup().ok); }, kRetryOk,
     "ValueError: Capture the failure message first."},
    {"NameDialogClosed",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       const Point field = *t.name().field;
       t.scene.hide(ShopDialog::kName);
       t.hover(field);
     },
     kField, "ValueError: Captured header is not visible. Keep the same empty name dialog open."},
    {"PopupClosed",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.scene.hide(ShopDialog::kRetry);
       t.hover(t.name().ok);
     },
     kRetryOk, "ValueError: The captured failure message is no longer visible."},
    {"CursorUnreadable",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.world.fail("GetCursorPos", {.result = 0, .count = -1});
     },
     kHeader, "OsError: Cannot read cursor."},
    {"BoundsUnreadable",
     [](DialogCaptureTest& t) {
       t.capture_everything();
       t.world.fail("GetWindowRect", {.result = 0, .count = -1});
     },
     kRetryHeader, "OsError: Cannot read game window bounds."},
};

TEST_P(DialogCaptureRefusalTest, ChangesNothing) {
  GetParam().arrange(*this);
  const SetupRig::Snapshot before = rig.snapshot();
  const std::string file = testing::read_file(rig.dialog_file());

  EXPECT_EQ(failure_text([&] { GetParam().act(rig.flows); }), GetParam().error);
  EXPECT_EQ(rig.snapshot(), before);
  EXPECT_EQ(testing::read_file(rig.dialog_file()), file);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogCaptureRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogCaptureTest, AFailedSaveKeepsTheCaptureAndSaysWhy) {
  std::filesystem::create_directory(rig.dialog_file());  // a folder where the file belongs
  std::string os_text;
  try {
    write_dialog_captures(rig.dialog_file(), scene.rect(), {}, {});
  } catch (const OsError& e) {
    os_text = e.what();
  }
  ASSERT_FALSE(os_text.empty());

  EXPECT_EQ(failure_text([&] { capture("header", scene.header_centre(ShopDialog::kName)); }),
            "(none)");
  EXPECT_EQ(rig.hint.value, "Capture works for this session, but could not be saved: " + os_text);
  EXPECT_EQ(rig.dialog_hint.value, kAllReady);
  EXPECT_TRUE(rig.flows.state.dialog_cal.header);
  EXPECT_EQ(rig.indicators.badge_texts()[1], "Store name: Captured (1/1)");
  EXPECT_TRUE(std::filesystem::is_directory(rig.dialog_file()));
  EXPECT_EQ(rig.dir.entries(), std::vector<std::string>{"Varnlo Dialogs.json"});
}

}  // namespace
}  // namespace varn::ui
