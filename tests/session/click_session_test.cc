#include "session/click_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "support/desktop/mock_desktop.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::game_target;
using ::varn::testing::kPermit;
using ::varn::testing::MockDesktop;
using ::varn::testing::refusal;
using ::varn::testing::ScriptedCloseWorker;

class ClickSessionTest : public ::varn::testing::SessionFixture {
 protected:
  // Steps the pair schedule the way the session step does, jumping the clock to each due time,
  // until `clicks` clicks went out or the run ended.
  void run_clicks(int clicks) {
    while (session.active && session.count < clicks) {
      clock.set(std::max(clock.now(), session.next_s));
      if (session.second) {
        session.permit_click();
      } else {
        session.begin_permit_pair();
      }
    }
  }
};

TEST_F(ClickSessionTest, NewSessionIsReady) {
  EXPECT_FALSE(session.active);
  EXPECT_EQ(session.reason, "Ready.");
  EXPECT_EQ(session.count, 0);
  EXPECT_EQ(session.current_rate, 0);
  EXPECT_EQ(session.chat_interval_s, 10.0);
  EXPECT_THAT(session.stop_keys, ElementsAre(17, 18, 88));
  EXPECT_EQ(session.break_config, BreakConfig{});

  session.stop();
  EXPECT_EQ(session.reason, "Stopped by user.");
  EXPECT_TRUE(stops.empty());
  EXPECT_TRUE(screen.inputs.empty());
}

struct StartCase {
  const char* name;
  Json rate;
  Json seconds;
  BreakConfig breaks;
  bool with_target;
  const char* refusal;  // "" when accepted
};

BreakConfig slow_breaks(bool vary, double slow_rate) {
  BreakConfig config;
  config.enabled = true;
  config.slow_enabled = true;
  config.vary_enabled = vary;
  config.rate_min = 3;
  config.slow_rate = slow_rate;
  return config;
}

class StartRefusalTest : public ClickSessionTest,
                         public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartRefusalTest, RefusesInOrder) {
  const StartCase& c = GetParam();
  breaks.push(3000);
  const std::optional<Target> target =
      c.with_target ? std::optional<Target>(game_target()) : std::nullopt;
  EXPECT_EQ(refusal([&] { session.start(target, c.rate, c.seconds, std::nullopt, c.breaks); }),
            c.refusal);
  EXPECT_EQ(session.active, std::string(c.refusal).empty());
}

BreakConfig bad_speed_range() {
  BreakConfig config;
  config.rate_min = 0;
  return config;
}

BreakConfig disabled_slow_breaks() {
  BreakConfig config = slow_breaks(false, 15);
  config.enabled = false;
  return config;
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartRefusalTest,
    ::testing::Values(
        StartCase{"HighestRateAndLimit", 20, 120, {}, true, ""},
        StartCase{"RateTooHighBeforeTarget",
                  20.5,
                  20,
                  {},
                  false,
                  "Use 1–20 double-click attempts per second."},
        StartCase{"RateTooLowBeforeTarget",
                  0.5,
                  20,
                  {},
                  false,
                  "Use 1–20 double-click attempts per second."},
        StartCase{
            "RateBeforeTimeLimit", 21, 500, {}, true, "Use 1–20 double-click attempts per second."},
        StartCase{"TimeLimit", "4", "121", {}, true, "Use a time limit of 1–120 seconds."},
        StartCase{"BreakSettingsBeforeTarget", 4, 20, bad_speed_range(), false,
                  "Normal speed range must be 1-20 attempts/second, minimum first."},
        StartCase{"SlowEqualToVariedMinimum", 10, 20, slow_breaks(true, 3), true, ""},
        StartCase{"SlowAboveVariedMinimum", 10, 20, slow_breaks(true, 3.5), true,
                  "Break speed must not exceed the normal minimum speed."},
        StartCase{"SlowComparedWithRateWithoutVariation", 3.5, 20, slow_breaks(false, 3.5), true,
                  ""},
        StartCase{"SlowAboveRateWithoutVariation", 3, 20, slow_breaks(false, 3.5), true,
                  "Break speed must not exceed the normal minimum speed."},
        StartCase{"NoSlowCheckWithBreaksOff", 3, 20, disabled_slow_breaks(), true, ""},
        StartCase{"SlowRuleBeforeTarget", 3, 20, slow_breaks(false, 3.5), false,
                  "Break speed must not exceed the normal minimum speed."},
        StartCase{"MissingTarget", 4, 20, {}, false, "Capture the shop permit position first."}),
    [](const auto& info) { return std::string(info.param.name); });

// The three checks of check_target, each with the others passing, and all failing at once (the
// first one wins).
struct TargetCase {
  const char* name;
  bool other_front;
  bool moved;
  bool covered;
  const char* refusal;
};

class CheckTargetTest : public ClickSessionTest,
                        public ::testing::WithParamInterface<TargetCase> {};

TEST_P(CheckTargetTest, ChecksFocusThenRectThenOwner) {
  const TargetCase& c = GetParam();
  if (c.other_front) screen.focus_other();
  if (c.moved) screen.move_game({101, 50, 900, 650});
  if (c.covered) screen.cover(kPermit);

  const std::string start_refusal = refusal([&] { session.start(game_target(), 4, 20); });
  EXPECT_EQ(start_refusal, c.refusal);
  if (start_refusal.empty()) return;
  // A failed start is no run, asks for no precise timer, and still keeps the new target.
  EXPECT_FALSE(session.active);
  EXPECT_EQ(session.reason, "Ready.");
  EXPECT_EQ(screen.world.call_count("timeBeginPeriod"), 0u);
  EXPECT_EQ(session.target, game_target());
  EXPECT_EQ(refusal([&] { session.check_target(); }), c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Target, CheckTargetTest,
    ::testing::Values(
        TargetCase{"AllHold", false, false, false, ""},
        TargetCase{"Focus", true, false, false, "Focus the captured game window."},
        TargetCase{"Moved", false, true, false, "Game window moved/resized. Capture again."},
        TargetCase{"Covered", false, false, true,
                   "Permit position is covered or outside the game."},
        TargetCase{"AllFailFocusFirst", true, true, true, "Focus the captured game window."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickSessionTest, StartSetsTheRunUp) {
  breaks.push(4000);
  BreakConfig config;
  config.enabled = true;
  session.count = 7;
  session.auto_retry = std::make_unique<AutoRetry>(desktop, game_target(), DialogCalibration{},
                                                   session.stop_keys, clock.as_clock());
  session.until_success = true;

  session.start(game_target(), "4", 30, std::nullopt, config);

  EXPECT_TRUE(session.active);
  EXPECT_EQ(session.reason, "Clicking. Stop when shop setup opens.");
  EXPECT_EQ(session.base_rate, 4);
  EXPECT_EQ(session.current_rate, 4);
  EXPECT_EQ(session.period_s, 0.25);
  EXPECT_EQ(session.pair_gap_s, 0.04);
  EXPECT_EQ(session.until_s, 1030.0);
  EXPECT_EQ(session.started_s, 1000.0);
  EXPECT_EQ(session.next_s, 0);
  EXPECT_EQ(session.count, 0);
  EXPECT_EQ(session.next_break, 4000);
  EXPECT_FALSE(session.speed_phase.has_value());
  EXPECT_FALSE(session.auto_retry);
  EXPECT_FALSE(session.until_success);
  EXPECT_EQ(screen.timer_requests(), 1);
  EXPECT_TRUE(screen.inputs.empty());

  // The run keeps its own copy of the break settings.
  config.click_min = 2;
  EXPECT_EQ(session.break_config.click_min, 3000);
}

TEST_F(ClickSessionTest, StartAtTwentyHalvesThePeriodForTheGap) {
  session.start(game_target(), 20, 120);
  EXPECT_EQ(session.period_s, 0.05);
  EXPECT_EQ(session.pair_gap_s, 0.025);
  EXPECT_EQ(session.next_break, 0);  // breaks off: nothing drawn
  EXPECT_EQ(breaks.drawn(), 0u);
}

TEST_F(ClickSessionTest, StartWithoutPreciseTimingOnOffer) {
  ::testing::NiceMock<MockDesktop> partial;
  partial.delegate_to(desktop);
  partial.offered.erase(DesktopOperation::kSetPreciseTiming);
  EXPECT_CALL(partial, set_precise_timing).Times(0);
  ClickSession other(partial, clock.as_clock());
  other.start(game_target(), 4, 20);
  EXPECT_TRUE(other.active);
  other.stop();
  EXPECT_EQ(screen.world.call_count("timeBeginPeriod"), 0u);
}

TEST_F(ClickSessionTest, RestartReplacesTheRunWithoutOnStop) {
  session.start(game_target(), 4, 20);
  session.reopen = std::make_unique<ScriptedCloseWorker>();
  session.start(game_target(), 5, 20);
  EXPECT_TRUE(stops.empty());
  EXPECT_TRUE(session.active);
  EXPECT_EQ(session.base_rate, 5);
  EXPECT_FALSE(session.reopen);
}

TEST_F(ClickSessionTest, StartReleasesTheCloseWorkersCapture) {
  auto worker = std::make_unique<ScriptedCloseWorker>();
  ScriptedCloseWorker& seen = *worker;
  session.reopen = std::move(worker);
  // Even a start that is refused has released the capture already.
  EXPECT_NE(refusal([&] { session.start(std::nullopt, 4, 20); }), "");
  EXPECT_EQ(seen.releases, 1);
}

TEST_F(ClickSessionTest, StopEndsAnActiveRunOnce) {
  session.start(game_target(), 4, 20);
  run_clicks(3);
  auto worker = std::make_unique<ScriptedCloseWorker>();
  worker->fail_release = true;  // ignored by stop
  ScriptedCloseWorker& seen = *worker;
  session.reopen = std::move(worker);

  session.stop("Time limit reached.");
  EXPECT_FALSE(session.active);
  EXPECT_EQ(session.reason, "Time limit reached.");
  EXPECT_THAT(stops, ElementsAre("Time limit reached."));
  EXPECT_EQ(seen.releases, 1);
  // The precise timer was asked for once and given back.
  EXPECT_EQ(screen.world.call_count("timeBeginPeriod"), 1u);
  EXPECT_EQ(screen.timer_requests(), 0);
  // The run's results stay readable.
  EXPECT_EQ(session.count, 3);
  EXPECT_EQ(session.started_s, 1000.0);
  EXPECT_TRUE(session.reopen);

  session.stop();
  EXPECT_EQ(session.reason, "Stopped by user.");
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(ClickSessionTest, StopZeroesARunningBreak) {
  session.start(game_target(), 4, 20);
  session.break_until_s = 1050;
  session.stop();
  EXPECT_EQ(session.break_until_s, 0);
}

struct ReleaseCase {
  const char* name;
  int failures;
  const char* reason;
  int releases_sent;
};

class StopReleaseTest : public ClickSessionTest,
                        public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(StopReleaseTest, ReleasesZAndNotesAFailure) {
  const ReleaseCase& c = GetParam();
  session.start(game_target(), 4, 20);
  session.pickup_down = true;
  screen.fail("SendInput", c.failures);
  // The release goes out even while the guard would refuse (Shift held).
  screen.hold({16});

  session.stop("Stopped by user.");
  EXPECT_EQ(session.reason, c.reason);
  EXPECT_THAT(stops, ElementsAre("Stopped by user."));  // never the note
  EXPECT_EQ(screen.count("z_up"), c.releases_sent);
  EXPECT_EQ(session.pickup_down, c.releases_sent == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, StopReleaseTest,
    ::testing::Values(ReleaseCase{"Released", 0, "Stopped by user.", 1},
                      ReleaseCase{"SecondAttemptReleases", 1, "Stopped by user.", 1},
                      ReleaseCase{"BothAttemptsFail", 2,
                                  "Stopped by user. Could not release Z; press and release Z "
                                  "manually.",
                                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickSessionTest, OnStopThatThrowsDoesNotFailStop) {
  session.start(game_target(), 4, 20);
  session.on_stop = [](const std::string&) { throw ValueError("journal unavailable"); };
  EXPECT_NO_THROW(session.stop());
  EXPECT_FALSE(session.active);
}

TEST_F(ClickSessionTest, PickupGuard) {
  session.start(game_target(), 4, 20);
  EXPECT_TRUE(session.pickup_guard());
  screen.hold({18});  // Alt
  EXPECT_FALSE(session.pickup_guard());
  screen.hold({17, 18, 88});
  EXPECT_FALSE(session.pickup_guard());
  screen.hold({});
  screen.focus_none();
  EXPECT_EQ(refusal([&] { session.pickup_guard(); }), "Focus the captured game window.");
}

TEST_F(ClickSessionTest, ReleasePickupOnlyWhenHeld) {
  session.start(game_target(), 4, 20);
  session.release_pickup();
  EXPECT_EQ(screen.count("z_up"), 0);
  session.pickup_down = true;
  screen.fail("SendInput", 1);
  EXPECT_THROW(session.release_pickup(), OsError);
  EXPECT_TRUE(session.pickup_down);
  session.release_pickup();
  EXPECT_FALSE(session.pickup_down);
  EXPECT_EQ(screen.count("z_up"), 1);
}

// Pair schedules: the first clicks of the pairs one period apart, each second click pair_gap
// after its first.
struct ScheduleCase {
  const char* name;
  double rate;
  std::vector<double> offsets;  // of the first six clicks after the start
};

class PairScheduleTest : public ClickSessionTest,
                         public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(PairScheduleTest, ClicksAtTheirTimes) {
  const ScheduleCase& c = GetParam();
  session.start(game_target(), c.rate, 120);
  run_clicks(6);
  const std::vector<double> times = screen.times("click");
  ASSERT_EQ(times.size(), c.offsets.size());
  for (std::size_t i = 0; i < times.size(); ++i) {
    EXPECT_DOUBLE_EQ(times[i], 1000.0 + c.offsets[i]) << "click " << i;
  }
  EXPECT_EQ(session.pair_times.size(), 3u);
  EXPECT_EQ(session.reason, "Sending double-clicks. Stop when shop setup opens.");
  EXPECT_EQ(session.speed_phase, SpeedPhase::kNormal);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PairScheduleTest,
    ::testing::Values(ScheduleCase{"Four", 4, {0, 0.04, 0.25, 0.29, 0.5, 0.54}},
                      ScheduleCase{"TwelveAndAHalf", 12.5, {0, 0.04, 0.08, 0.12, 0.16, 0.2}},
                      ScheduleCase{"Twenty", 20, {0, 0.025, 0.05, 0.075, 0.1, 0.125}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickSessionTest, FirstClickSchedulesTheSecond) {
  session.start(game_target(), 4, 120);
  clock.set(1000.5);
  session.begin_permit_pair();
  EXPECT_TRUE(session.second);
  EXPECT_EQ(session.burst_s, 1000.5);
  EXPECT_EQ(session.next_s, 1000.5 + 0.04);
  EXPECT_EQ(session.count, 1);
  EXPECT_TRUE(session.pair_times.empty());
  // A late second click still closes the pair no sooner than one period after its first.
  clock.set(1000.6);
  session.permit_click();
  EXPECT_FALSE(session.second);
  EXPECT_EQ(session.next_s, 1000.75);
  EXPECT_EQ(session.pair_times.back(), 1000.6);
}

TEST_F(ClickSessionTest, ClickLimitEndsTheTest) {
  const char* finished =
      "Test finished: the operating system accepted the double-click. Check the game for its "
      "result.";
  session.start(game_target(), 4, 20, 2);
  run_clicks(10);
  EXPECT_EQ(screen.count("click"), 2);
  EXPECT_FALSE(session.active);
  EXPECT_EQ(session.reason, finished);
  EXPECT_THAT(stops, ElementsAre(finished));
  EXPECT_EQ(session.pair_times.size(), 1u);

  stops.clear();
  screen.inputs.clear();
  session.start(game_target(), 4, 20, 1);
  run_clicks(10);
  EXPECT_EQ(screen.count("click"), 1);
  EXPECT_THAT(stops, ElementsAre(finished));
  EXPECT_FALSE(session.second);  // stopped before scheduling anything
  EXPECT_EQ(session.next_s, 0);
}

TEST_F(ClickSessionTest, PairStartRefusals) {
  session.start(game_target(), 4, 20);
  screen.hold({16});  // Shift
  session.begin_permit_pair();
  EXPECT_EQ(session.reason, "Waiting: release Ctrl, Alt and Shift to begin clicking.");
  EXPECT_TRUE(session.active);
  EXPECT_EQ(session.next_s, 0);

  screen.hold({17, 18, 88});  // the emergency chord wins over the modifier wait
  session.begin_permit_pair();
  EXPECT_FALSE(session.active);
  EXPECT_EQ(session.reason, "Stopped by user.");
  EXPECT_TRUE(screen.inputs.empty());

  screen.hold({});
  session.start(game_target(), 4, 20);
  screen.move_game({100, 50, 910, 650});
  EXPECT_EQ(refusal([&] { session.begin_permit_pair(); }),
            "Game window moved/resized. Capture again.");
  EXPECT_TRUE(screen.inputs.empty());
}

TEST_F(ClickSessionTest, RefusedClickIsNotCounted) {
  session.start(game_target(), 4, 20);
  screen.fail("SendInput", 1);
  EXPECT_THROW(session.begin_permit_pair(), OsError);
  EXPECT_EQ(session.count, 0);
  EXPECT_FALSE(session.second);
  EXPECT_EQ(session.next_s, 0);
}

TEST_F(ClickSessionTest, VariedSpeedIsRedrawnEveryInterval) {
  BreakConfig config;
  config.vary_enabled = true;
  config.rate_min = 3;
  config.rate_max = 10;
  config.rate_interval = 3;
  rates.push(5.0);
  rates.push(8.0);
  session.start(game_target(), 4, 120, std::nullopt, config);

  run_clicks(2);
  EXPECT_EQ(session.current_rate, 5.0);
  EXPECT_EQ(session.period_s, 0.2);
  EXPECT_EQ(session.speed_next_s, 1003.0);
  run_clicks(28);  // 14 pairs, all begun before 1003.0
  EXPECT_EQ(rates.drawn(), 1u);
  clock.set(1003.0);
  run_clicks(30);
  EXPECT_EQ(rates.drawn(), 2u);
  EXPECT_EQ(session.current_rate, 8.0);
  EXPECT_EQ(session.pair_gap_s, 0.04);
}

TEST_F(ClickSessionTest, SpeedPhases) {
  BreakConfig config = slow_breaks(false, 0.1);
  config.click_min = 1000;
  config.click_max = 1000;
  breaks.push(1000);
  session.start(game_target(), 10, 120, std::nullopt, config);

  // A slow break: the "slow" phase at the break speed; the gap stays 0.04.
  session.break_until_s = 1060;
  session.choose_speed();
  EXPECT_EQ(session.speed_phase, SpeedPhase::kSlow);
  EXPECT_EQ(session.current_rate, 0.1);
  EXPECT_EQ(session.period_s, 10.0);
  EXPECT_EQ(session.pair_gap_s, 0.04);

  // Back to normal: the base rate afresh.
  session.break_until_s = 0;
  session.choose_speed();
  EXPECT_EQ(session.speed_phase, SpeedPhase::kNormal);
  EXPECT_EQ(session.current_rate, 10);

  // A reopen phase: 20 per second for 2 s, the first pair with a 0.02 s gap.
  session.restock_mode = true;
  session.first_reopen_pair = true;
  session.restock_fast_until_s = clock.now() + 2;
  session.next_s = 0;
  session.begin_permit_pair();
  EXPECT_EQ(session.speed_phase, SpeedPhase::kRestock);
  EXPECT_EQ(session.current_rate, 20);
  EXPECT_EQ(session.pair_gap_s, 0.02);
  EXPECT_EQ(session.next_s, 1000.02);
  clock.set(1000.02);
  session.permit_click();
  EXPECT_FALSE(session.first_reopen_pair);
  EXPECT_EQ(event("first_permit"), 1000.0);
  EXPECT_EQ(event("first_pair_complete"), 1000.02);

  clock.set(session.next_s);
  session.begin_permit_pair();
  EXPECT_EQ(session.pair_gap_s, 0.025);
  EXPECT_EQ(event("first_permit"), 1000.0);

  clock.set(1002.0);  // the fast window is over
  session.second = false;
  session.choose_speed();
  EXPECT_EQ(session.speed_phase, SpeedPhase::kNormal);
  EXPECT_EQ(session.current_rate, 10);
  EXPECT_EQ(speed_phase_text(SpeedPhase::kRestock), "restock");
}

TEST_F(ClickSessionTest, SentPairRate) {
  session.start(game_target(), 10, 120);
  clock.set(1000.4);
  EXPECT_EQ(session.sent_pair_rate(), std::nullopt);

  for (int i = 0; i < 10; ++i) session.pair_times.push(1000.05 + 0.1 * i);
  clock.set(1001.0);
  EXPECT_EQ(session.sent_pair_rate(), 10.0);

  // Later only the last 2 s count, divided by 2.
  clock.set(1002.5);
  session.pair_times.push(1002.0);
  EXPECT_EQ(session.sent_pair_rate(), 3.0);  // 1000.55 to 1000.95, and 1002.0
  EXPECT_EQ(session.pair_times.size(), 6u);
}

TEST_F(ClickSessionTest, RetryResumeLatencyIsMeasuredOncePerConfirmation) {
  session.start(game_target(), 4, 120);
  session.auto_retry = std::make_unique<AutoRetry>(desktop, game_target(), DialogCalibration{},
                                                   session.stop_keys, clock.as_clock());
  session.begin_permit_pair();
  EXPECT_EQ(session.last_retry_resume_ms, std::nullopt);

  session.auto_retry->confirmed_at = 1000.2;
  clock.set(1000.45);
  session.second = false;
  session.begin_permit_pair();
  EXPECT_EQ(session.last_retry_resume_ms, std::optional<double>(250.0));
  EXPECT_EQ(session.retry_resumed_at_s, std::optional<double>(1000.2));

  clock.set(1001.0);
  session.second = false;
  session.begin_permit_pair();
  EXPECT_EQ(session.last_retry_resume_ms, std::optional<double>(250.0));
}

TEST_F(ClickSessionTest, PermitClicksReachTheRetryHandlersMarks) {
  session.start(game_target(), 4, 120);
  session.auto_retry = std::make_unique<AutoRetry>(desktop, game_target(), DialogCalibration{},
                                                   session.stop_keys, clock.as_clock());
  AutoRetry& retry = *session.auto_retry;
  retry.retry_marks.set("first_seen", 999.0);
  retry.retry_marks.set("confirmed", 999.5);
  retry.retry_marks.set("cleared", 999.7);
  run_clicks(4);
  EXPECT_EQ(retry.retry_marks.get("permit"), std::optional<double>(1000.0));
  EXPECT_EQ(retry.retry_marks.get("pair_complete"), std::optional<double>(1000.04));
}

}  // namespace
}  // namespace varn
