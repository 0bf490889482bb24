#include "session/auto_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "support/desktop/game_screen.h"
#include "support/desktop/mock_desktop.h"
#include "support/fake_clock.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::dialog_sample;
using ::varn::testing::FakeClock;
using ::varn::testing::game_target;
using ::varn::testing::GameScreen;
using ::varn::testing::kStopKeys;
using ::varn::testing::MockDesktop;

constexpr Point kHeader{400, 300};
constexpr Point kField{400, 330};
constexpr Point kOk{450, 380};

DialogCalibration name_calibration(bool with_points = true) {
  DialogCalibration cal;
  cal.header = kHeader;
  cal.sample = dialog_sample();
  if (with_points) {
    cal.field = kField;
    cal.ok = kOk;
  }
  return cal;
}

// The keys of a JSON object, in order.
std::vector<std::string> keys_of(const Json& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  return keys;
}

class AutoNameTest : public ::testing::Test {
 protected:
  AutoNameTest() : screen(clock), desktop(screen.desktop) {}

  AutoName make(bool submit = true, bool use_enter = false, bool with_points = true) {
    return make_on(desktop, submit, use_enter, with_points);
  }
  AutoName make_on(DesktopApi& on, bool submit = true, bool use_enter = false,
                   bool with_points = true) {
    return AutoName(on, game_target(), name_calibration(with_points), "  Varn Shop ", kStopKeys,
                    clock.as_clock(), submit, use_enter);
  }

  // Ticks at the handler's next due time until it is done or `steps` ticks ran.
  void tick_until_done(AutoName& handler, int steps = 10) {
    for (int i = 0; i < steps && !handler.done; ++i) {
      clock.set(std::max(clock.now(), handler.next));
      handler.tick();
    }
  }

  FakeClock clock;
  GameScreen screen;
  Desktop& desktop;
};

TEST_F(AutoNameTest, ConstructionTakesTheCheckedName) {
  AutoName handler = make();
  EXPECT_EQ(handler.name, "Varn Shop");
  EXPECT_EQ(handler.stage, NameStage::kWatch);
  EXPECT_EQ(handler.poll_interval, 0.02);
  EXPECT_TRUE(handler.submit);
  EXPECT_FALSE(handler.use_enter);
  try {
    AutoName(desktop, game_target(), name_calibration(), " \t", kStopKeys, clock.as_clock());
    FAIL() << "an empty name was accepted";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Enter a store name with 1–40 visible characters.");
  }
}

TEST_F(AutoNameTest, SecondSightingConfirmsTheDialog) {
  AutoName handler = make(false);
  EXPECT_FALSE(handler.tick());  // nothing on screen
  EXPECT_EQ(handler.next, 1000.02);
  EXPECT_EQ(handler.hits, 0);

  clock.set(1010.0);
  screen.show_patch(kHeader, dialog_sample());
  screen.grab_seconds = 0.001;
  EXPECT_TRUE(handler.tick());
  EXPECT_EQ(handler.hits, 1);
  EXPECT_EQ(handler.attempt, 1);
  EXPECT_EQ(handler.marks.size(), 1u);
  EXPECT_DOUBLE_EQ(*handler.marks.get("first_seen"), 1010.001);  // read after the capture
  EXPECT_DOUBLE_EQ(handler.next, 1010.011);

  // Not due: answers from its state without capturing.
  clock.set(1010.005);
  const int captures = screen.grabs_of(111, 19);
  EXPECT_TRUE(handler.tick());
  EXPECT_EQ(screen.grabs_of(111, 19), captures);

  // Gone at the confirming look: back to watching, the attempt still counted.
  clock.set(handler.next);
  screen.hide_patch(kHeader);
  EXPECT_FALSE(handler.tick());
  EXPECT_EQ(handler.hits, 0);
  EXPECT_TRUE(handler.marks.empty());
  EXPECT_EQ(handler.attempt, 1);
  EXPECT_TRUE(handler.reports.empty());
}

TEST_F(AutoNameTest, NotDueTickAnswersByStage) {
  AutoName handler = make();
  handler.next = 2000;
  EXPECT_FALSE(handler.tick());
  handler.hits = 1;
  EXPECT_TRUE(handler.tick());
  handler.hits = 0;
  for (NameStage stage : {NameStage::kField, NameStage::kType, NameStage::kOk}) {
    handler.stage = stage;
    EXPECT_TRUE(handler.tick()) << stage_text(stage);
  }
  EXPECT_EQ(screen.grabs_of(111, 19), 0);
  EXPECT_TRUE(screen.inputs.empty());
}

TEST_F(AutoNameTest, CompletesByMouse) {
  AutoName handler = make();
  screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(handler.tick());  // 1000.00 first sighting
  clock.set(handler.next);
  EXPECT_TRUE(handler.tick());  // confirmed: the field click in the same step
  EXPECT_EQ(handler.stage, NameStage::kType);
  EXPECT_DOUBLE_EQ(handler.next, 1000.06);
  clock.set(1000.03);
  EXPECT_TRUE(handler.tick());  // not due
  tick_until_done(handler);

  EXPECT_TRUE(handler.done);
  ASSERT_EQ(screen.inputs.size(), 3u);
  EXPECT_EQ(screen.inputs[0].kind, "click");
  EXPECT_EQ(screen.inputs[0].point, kField);
  EXPECT_DOUBLE_EQ(screen.inputs[0].at, 1000.01);
  EXPECT_EQ(screen.inputs[1].kind, "type_name");
  EXPECT_EQ(screen.inputs[1].text, "Varn Shop");
  EXPECT_DOUBLE_EQ(screen.inputs[1].at, 1000.06);
  EXPECT_EQ(screen.inputs[2].kind, "click");
  EXPECT_EQ(screen.inputs[2].point, kOk);
  EXPECT_DOUBLE_EQ(screen.inputs[2].at, 1000.11);

  ASSERT_EQ(handler.reports.size(), 1u);
  const Json& record = handler.reports.back();
  EXPECT_THAT(keys_of(record), ElementsAre("attempt", "first_seen", "stable", "typing_started",
                                           "typing_done", "confirmed"));
  EXPECT_EQ(record["attempt"], 1);
  EXPECT_EQ(record["first_seen"], 0.0);
  EXPECT_EQ(record["stable"], 10.0);
  EXPECT_EQ(record["typing_started"], 60.0);
  EXPECT_EQ(record["typing_done"], 60.0);
  EXPECT_EQ(record["confirmed"], 110.0);

  // Done: every later tick answers true at once.
  const int captures = screen.grabs_of(111, 19);
  clock.advance(1);
  EXPECT_TRUE(handler.tick());
  EXPECT_EQ(screen.grabs_of(111, 19), captures);
}

TEST_F(AutoNameTest, CompletesWithEnterWithoutFieldOrOk) {
  AutoName handler = make(true, true, false);
  screen.show_patch(kHeader, dialog_sample());
  handler.tick();
  clock.set(handler.next);
  EXPECT_TRUE(handler.tick());
  EXPECT_TRUE(handler.done);
  ASSERT_EQ(screen.inputs.size(), 2u);
  EXPECT_EQ(screen.inputs[0].kind, "type_name");
  EXPECT_EQ(screen.inputs[1].kind, "enter");
  EXPECT_THAT(keys_of(handler.timing()), ElementsAre("attempt", "first_seen", "stable",
                                                     "typing_started", "typing_done", "confirmed"));
}

TEST_F(AutoNameTest, TypesPlainTextWhenNameTypingIsMissing) {
  ::testing::NiceMock<MockDesktop> partial;
  partial.delegate_to(desktop);
  partial.offered.erase(DesktopOperation::kTypeName);
  EXPECT_CALL(partial, type_name).Times(0);
  AutoName handler = make_on(partial, true, true);
  screen.show_patch(kHeader, dialog_sample());
  tick_until_done(handler);
  EXPECT_EQ(screen.count("type_text"), 1);
  EXPECT_EQ(screen.count("type_name"), 0);
}

TEST_F(AutoNameTest, DetectOnlySendsNothing) {
  AutoName handler = make(false);
  screen.show_patch(kHeader, dialog_sample());
  tick_until_done(handler);
  EXPECT_TRUE(handler.done);
  EXPECT_EQ(handler.stage, NameStage::kWatch);
  EXPECT_TRUE(handler.marks.contains("stable"));
  EXPECT_TRUE(screen.inputs.empty());
  EXPECT_TRUE(handler.reports.empty());
}

// Where the dialog changes or the stop keys go down, the handler refuses before the next input.
struct ChangeCase {
  const char* name;
  bool use_enter;
  int ticks_before;  // ticks that run normally first (1: only the first sighting)
  bool hold_stop_keys;
  const char* error;
  NameStage stage_after;
  int inputs_sent;
};

class AutoNameChangeTest : public AutoNameTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(AutoNameChangeTest, StopsWithoutSending) {
  const ChangeCase& c = GetParam();
  AutoName handler = make(true, c.use_enter);
  screen.show_patch(kHeader, dialog_sample());
  for (int i = 0; i < c.ticks_before; ++i) {
    clock.set(std::max(clock.now(), handler.next));
    handler.tick();
  }
  if (c.hold_stop_keys) {
    screen.hold({17, 18, 88});
  } else {
    screen.hide_patch(kHeader);
  }
  clock.set(std::max(clock.now(), handler.next));
  try {
    handler.tick();
    FAIL() << "no refusal";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), c.error);
  }
  EXPECT_EQ(handler.stage, c.stage_after);
  EXPECT_FALSE(handler.done);
  EXPECT_EQ(static_cast<int>(screen.inputs.size()), c.inputs_sent);
  EXPECT_FALSE(handler.marks.empty());  // the open attempt stays readable
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AutoNameChangeTest,
    ::testing::Values(ChangeCase{"StopKeysAtSecondSighting", false, 1, true,
                                 AutoName::kDialogChanged, NameStage::kField, 0},
                      ChangeCase{"StopKeysAtSecondSightingWithEnter", true, 1, true,
                                 AutoName::kDialogChanged, NameStage::kField, 0},
                      ChangeCase{"DialogGoneBeforeTyping", false, 2, false,
                                 AutoName::kDialogChanged, NameStage::kType, 1},
                      ChangeCase{"DialogGoneBeforeOk", false, 3, false, AutoName::kDialogChanged,
                                 NameStage::kOk, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoNameTest, TypingRechecksTheDialogOnAFreshCapture) {
  // The step's shared observation still shows the dialog while the screen no longer does: the
  // confirming look passes on the observation, but typing's guard captures afresh and refuses.
  AutoName handler = make(true, true);
  DialogObservation seen;
  seen.slot(kHeader) = dialog_sample();
  EXPECT_TRUE(handler.tick(&seen));
  clock.set(handler.next);
  EXPECT_EQ(screen.grabs_of(111, 19), 0);
  try {
    handler.tick(&seen);
    FAIL() << "typing went ahead";
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "Typing stopped: dialog changed, emergency stop, or game lost focus.");
  }
  EXPECT_TRUE(screen.inputs.empty());
  EXPECT_TRUE(handler.marks.contains("typing_started"));
  EXPECT_FALSE(handler.marks.contains("typing_done"));
}

TEST_F(AutoNameTest, VisibleChecksFocusAndRectBeforeCapturing) {
  AutoName handler = make();
  screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(handler.visible());
  EXPECT_EQ(screen.grabs_of(111, 19), 1);

  screen.focus_other();
  EXPECT_FALSE(handler.visible());
  screen.focus_game();
  screen.move_game({100, 55, 900, 650});
  EXPECT_FALSE(handler.visible());
  EXPECT_EQ(screen.grabs_of(111, 19), 1);
  screen.move_game(screen.game_rect());

  // An observation answers without a capture; one without this header point does not.
  DialogObservation seen;
  seen.slot(kHeader) = testing::other_sample();
  EXPECT_FALSE(handler.visible(&seen));
  EXPECT_EQ(screen.grabs_of(111, 19), 1);
  DialogObservation elsewhere;
  elsewhere.slot({1, 1}) = testing::other_sample();
  EXPECT_TRUE(handler.visible(&elsewhere));
  EXPECT_EQ(screen.grabs_of(111, 19), 2);

  screen.fail("GetWindowRect", 1);
  EXPECT_THROW(handler.visible(), OsError);
}

TEST_F(AutoNameTest, TimingRecordInMillisecondsAfterFirstSeen) {
  AutoName handler = make();
  EXPECT_EQ(handler.timing(), Json::object());
  handler.attempt = 2;
  handler.marks.set("first_seen", 100.0);
  handler.marks.set("stable", 100.0625);
  handler.marks.set("typing_started", 100.25);
  handler.marks.set("store_seen", 99.0);  // before its base: 0
  const Json record = handler.timing();
  EXPECT_EQ(record.dump(), R"({"attempt":2,"first_seen":0.0,"stable":62.5,"typing_started":250.0,)"
                           R"("store_seen":0.0})");
}

TEST_F(AutoNameTest, ResetFilesTheAttemptAndWatchesAgain) {
  AutoName handler = make(true, true);
  handler.reset();
  EXPECT_TRUE(handler.reports.empty());  // no marks, nothing filed

  screen.show_patch(kHeader, dialog_sample());
  tick_until_done(handler);
  ASSERT_EQ(handler.reports.size(), 1u);
  handler.reset();
  EXPECT_EQ(handler.reports.size(), 2u);
  EXPECT_EQ(handler.reports[0], handler.reports[1]);
  EXPECT_FALSE(handler.done);
  EXPECT_EQ(handler.stage, NameStage::kWatch);
  EXPECT_EQ(handler.next, 0);
  EXPECT_EQ(handler.hits, 0);
  EXPECT_TRUE(handler.marks.empty());
  EXPECT_EQ(handler.attempt, 1);
}

TEST_F(AutoNameTest, ReportsKeepTheLastEight) {
  AutoName handler = make();
  for (int i = 1; i <= 9; ++i) {
    handler.attempt = i;
    handler.marks.set("first_seen", 1.0);
    handler.reset();
  }
  ASSERT_EQ(handler.reports.size(), 8u);
  EXPECT_EQ(handler.reports.front()["attempt"], 2);
  EXPECT_EQ(handler.reports.back()["attempt"], 9);
}

}  // namespace
}  // namespace varn
