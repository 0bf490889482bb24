#include "session/auto_retry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "support/desktop/game_screen.h"
#include "support/fake_clock.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::varn::testing::dialog_sample;
using ::varn::testing::FakeClock;
using ::varn::testing::game_target;
using ::varn::testing::GameScreen;
using ::varn::testing::kStopKeys;

constexpr Point kHeader{420, 310};
constexpr Point kOk{470, 360};

DialogCalibration popup_calibration() {
  DialogCalibration cal;
  cal.header = kHeader;
  cal.sample = dialog_sample();
  cal.ok = kOk;
  return cal;
}

class AutoRetryTest : public ::testing::Test {
 protected:
  AutoRetryTest() : screen(clock), desktop(screen.desktop) {}

  AutoRetry make(bool unlimited = false, bool use_enter = false) {
    return AutoRetry(desktop, game_target(), popup_calibration(), kStopKeys, clock.as_clock(),
                     unlimited, use_enter);
  }

  // Ticks once the handler is due.
  bool tick_when_due(AutoRetry& retry, const DialogObservation* observation = nullptr) {
    clock.set(std::max(clock.now(), retry.next));
    return retry.tick(observation);
  }

  // One whole retry: the popup shows, is confirmed and closes 30 ms later.
  void cycle(AutoRetry& retry) {
    screen.show_patch(kHeader, dialog_sample());
    ASSERT_TRUE(tick_when_due(retry));  // first sighting
    ASSERT_TRUE(tick_when_due(retry));  // confirmed
    ASSERT_TRUE(retry.cooldown);
    clock.advance(0.03);
    screen.hide_patch(kHeader);
    ASSERT_FALSE(tick_when_due(retry));  // gone
  }

  FakeClock clock;
  GameScreen screen;
  Desktop& desktop;
};

TEST_F(AutoRetryTest, ConfirmsWaitsForClosureAndReportsTheCycle) {
  AutoRetry retry = make();
  EXPECT_FALSE(retry.tick());
  EXPECT_EQ(retry.next, 1000.02);  // looks every 20 ms while nothing shows

  clock.set(1000.02);
  screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(retry.tick());
  EXPECT_EQ(retry.hits, 1);
  EXPECT_DOUBLE_EQ(retry.next, 1000.03);  // the confirming look 10 ms later
  EXPECT_TRUE(screen.inputs.empty());

  EXPECT_TRUE(tick_when_due(retry));
  ASSERT_EQ(screen.inputs.size(), 1u);
  EXPECT_EQ(screen.inputs[0].kind, "click");
  EXPECT_EQ(screen.inputs[0].point, kOk);
  EXPECT_EQ(retry.retries, 1);
  EXPECT_TRUE(retry.cooldown);
  EXPECT_EQ(retry.hits, 2);
  ASSERT_TRUE(retry.confirmed_at);
  EXPECT_DOUBLE_EQ(*retry.confirmed_at, 1000.03);
  EXPECT_DOUBLE_EQ(retry.next, 1000.04);
  EXPECT_DOUBLE_EQ(retry.close_deadline, 1003.03);

  EXPECT_TRUE(tick_when_due(retry));  // still closing
  clock.set(1000.07);
  screen.hide_patch(kHeader);
  EXPECT_FALSE(retry.tick());  // closed: the session may click in this same step
  EXPECT_EQ(retry.hits, 0);
  EXPECT_FALSE(retry.cooldown);

  retry.note_permit(1000.075, true);  // a second click before any first: ignored
  retry.note_permit(1000.08, false);
  retry.note_permit(1000.09, false);  // "permit" keeps the first
  retry.note_permit(1000.12, true);
  retry.note_permit(1000.2, true);  // the cycle's pair is complete: nothing more
  EXPECT_EQ(retry.retry_timings().dump(),
            R"({"cycles":1,"recent":[{"cycle":1,"first_seen":0.0,"stable":10.0,)"
            R"("confirmed":10.0,"cleared":50.0,"permit":60.0,"pair_complete":100.0}]})");

  // The next first sighting closes the cycle into the history.
  clock.set(1001.0);
  screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(retry.tick());
  ASSERT_EQ(retry.retry_history.size(), 1u);
  EXPECT_EQ(retry.retry_history.back()["pair_complete"], 100.0);
  EXPECT_EQ(retry.retry_marks.size(), 1u);
  EXPECT_EQ(retry.retry_marks.get("first_seen"), 1001.0);
}

TEST_F(AutoRetryTest, PopupSeenOnceSendsNothing) {
  AutoRetry retry = make();
  screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(retry.tick());
  screen.hide_patch(kHeader);
  EXPECT_FALSE(tick_when_due(retry));
  EXPECT_EQ(retry.hits, 0);
  EXPECT_TRUE(screen.inputs.empty());
  EXPECT_TRUE(retry.retry_marks.contains("first_seen"));  // discarded at the next sighting

  clock.advance(1);
  screen.show_patch(kHeader, dialog_sample());
  retry.tick();
  EXPECT_TRUE(retry.retry_history.empty());
  EXPECT_EQ(retry.retry_timings(), Json::object());
}

TEST_F(AutoRetryTest, NotDueAnswersFromItsState) {
  AutoRetry retry = make();
  retry.next = 2000;
  EXPECT_FALSE(retry.tick());
  retry.hits = 1;
  EXPECT_TRUE(retry.tick());
  retry.hits = 0;
  retry.cooldown = true;
  EXPECT_TRUE(retry.tick());
  EXPECT_EQ(screen.grabs_of(111, 19), 0);
}

struct LimitCase {
  const char* name;
  bool unlimited;
};

class RetryLimitTest : public AutoRetryTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RetryLimitTest, ThirtyConfirmationsThenTheLimit) {
  AutoRetry retry = make(GetParam().unlimited);
  for (int i = 0; i < 30; ++i) cycle(retry);
  EXPECT_EQ(retry.retries, 30);

  screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(tick_when_due(retry));
  if (GetParam().unlimited) {
    EXPECT_TRUE(tick_when_due(retry));
    EXPECT_EQ(retry.retries, 31);
    return;
  }
  try {
    tick_when_due(retry);
    FAIL() << "a 31st confirmation was sent";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(),
                 "Retry limit reached (30). Reposition or inspect the game before restarting.");
  }
  EXPECT_EQ(screen.count("click"), 30);
  EXPECT_EQ(retry.retries, 30);
  EXPECT_FALSE(retry.cooldown);
}

INSTANTIATE_TEST_SUITE_P(Limit, RetryLimitTest,
                         ::testing::Values(LimitCase{"Limited", false},
                                           LimitCase{"Unlimited", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoRetryTest, PopupStillVisibleAtTheClosureTimeout) {
  AutoRetry retry = make();
  screen.show_patch(kHeader, dialog_sample());
  tick_when_due(retry);
  tick_when_due(retry);
  const double confirmed = *retry.confirmed_at;
  clock.set(confirmed + 2.99);
  EXPECT_TRUE(retry.tick());
  clock.set(std::max(confirmed + AutoRetry::CLOSURE_TIMEOUT, retry.next));
  try {
    retry.tick();
    FAIL() << "the popup was allowed to stay";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(),
                 "Failure popup is still visible after confirmation. Stopped; inspect it "
                 "manually.");
  }
  EXPECT_EQ(screen.count("click"), 1);
}

struct RefusalCase {
  const char* name;
  bool use_enter;
  bool hold_stop_keys;  // else the screen no longer shows the popup the observation shows
  const char* error;
};

class ConfirmRefusalTest : public AutoRetryTest,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConfirmRefusalTest, NothingChangesBeforeTheError) {
  const RefusalCase& c = GetParam();
  AutoRetry retry = make(false, c.use_enter);
  DialogObservation seen;
  seen.slot(kHeader) = dialog_sample();
  if (c.hold_stop_keys) screen.show_patch(kHeader, dialog_sample());
  EXPECT_TRUE(tick_when_due(retry, &seen));
  if (c.hold_stop_keys) screen.hold({17, 18, 88});
  try {
    tick_when_due(retry, &seen);
    FAIL() << "the popup was confirmed";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), c.error);
  }
  EXPECT_TRUE(screen.inputs.empty());
  EXPECT_EQ(retry.retries, 0);
  EXPECT_FALSE(retry.cooldown);
  EXPECT_FALSE(retry.confirmed_at);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ConfirmRefusalTest,
    ::testing::Values(RefusalCase{"StopKeysByMouse", false, true, AutoRetry::kRetryStopped},
                      RefusalCase{"StopKeysWithEnter", true, true, AutoRetry::kRetryStopped},
                      RefusalCase{"GuardFailsByMouse", false, false, AutoRetry::kRetryStopped},
                      // With Enter the handler leaves the guard to the key press itself.
                      RefusalCase{
                          "GuardFailsInTheEnterPress", true, false,
                          "Enter stopped: game lost focus or the recognized dialog changed."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoRetryTest, ConfirmsWithEnter) {
  AutoRetry retry = make(false, true);
  cycle(retry);
  EXPECT_EQ(screen.count("enter"), 1);
  EXPECT_EQ(screen.count("click"), 0);
}

TEST_F(AutoRetryTest, LostFocusInCooldownCountsAsClosed) {
  AutoRetry retry = make();
  screen.show_patch(kHeader, dialog_sample());
  tick_when_due(retry);
  tick_when_due(retry);
  screen.focus_none();
  EXPECT_FALSE(tick_when_due(retry));
  EXPECT_FALSE(retry.cooldown);
  EXPECT_TRUE(retry.retry_marks.contains("cleared"));
}

TEST_F(AutoRetryTest, ReportKeepsTheEightNewestSamples) {
  AutoRetry retry = make();
  EXPECT_EQ(retry.retry_timings(), Json::object());
  for (int i = 0; i < 10; ++i) cycle(retry);
  // Nine cycles were closed by the next sighting (the eight newest kept); the tenth is open.
  EXPECT_EQ(retry.retry_history.size(), 8u);
  EXPECT_EQ(retry.retry_history.front()["cycle"], 2);
  const Json report = retry.retry_timings();
  EXPECT_EQ(report["cycles"], 10);
  ASSERT_EQ(report["recent"].size(), 8u);
  EXPECT_EQ(report["recent"].front()["cycle"], 3);
  EXPECT_EQ(report["recent"].back()["cycle"], 10);
}

TEST_F(AutoRetryTest, SlowCyclesAreNeitherReportedNorKept) {
  AutoRetry retry = make();
  cycle(retry);
  retry.note_permit(clock.now() + 121.0, false);     // more than two minutes after first_seen
  EXPECT_EQ(retry.retry_timings(), Json::object());  // retries is 1, yet nothing to report
  retry.finish_retry_timing();
  EXPECT_TRUE(retry.retry_history.empty());
  EXPECT_TRUE(retry.retry_marks.empty());

  cycle(retry);
  retry.note_permit(clock.now() + 1.0, false);
  retry.finish_retry_timing();
  ASSERT_EQ(retry.retry_history.size(), 1u);
  EXPECT_EQ(retry.retry_history.back()["cycle"], 2);
}

}  // namespace
}  // namespace varn
