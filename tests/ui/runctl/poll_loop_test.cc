#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/ui/runctl/run_control_rig.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/run_records.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::kAlt;
using ::varn::testing::kCtrl;
using ::varn::testing::RunControlRig;

constexpr const char* kBlock = "Update required: install the update and restart before running.";

class PollLoopTest : public ::testing::Test {
 protected:
  PollLoopTest() {
    rig.open();
    rig.advance_ms(15);  // the first pass: shortcuts ready, status rendered
  }

  // The z presses the game saw since the world began.
  int z_presses() const {
    int n = 0;
    for (const auto& k : rig.game.keys) n += (k.scan == 44 && !k.up);
    return n;
  }

  RunControlRig rig;
};

TEST_F(PollLoopTest, IdlePassesRewriteNothingAndComeEvery15Ms) {
  EXPECT_EQ(rig.variables.metric(), "0 clicks sent | STOPPED");
  EXPECT_EQ(rig.variables.progress(), "Not running. Settings apply at the next Start.");
  EXPECT_EQ(rig.variables.hint(), "Stopped");  // no run was active: left alone
  const auto writes = rig.variables.writes;
  const int asked = rig.gate.asked;
  rig.advance_ms(1500);
  EXPECT_EQ(rig.gate.asked - asked, 100);
  EXPECT_EQ(rig.variables.writes, writes);
  EXPECT_EQ(rig.setup.capture_checks, 3);  // at 15, 525 and 1035 ms
}

struct BlockCase {
  const char* name;
  bool run;
  bool countdown;
  bool stopped;  // the run and countdown end and the hint shows the block text
};

class BlockTest : public PollLoopTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockTest, BlockedRunsEndAndPassesDoNothingButTheGate) {
  const BlockCase& c = GetParam();
  if (c.run) rig.start_pickup();
  rig.setup.countdown = c.countdown;
  const std::string hint_before = rig.variables.hint();
  const int checks = rig.setup.capture_checks;
  rig.gate.reason = kBlock;
  rig.hold({kCtrl, kAlt, 'S'});  // nothing acts while blocked, and after only once released
  rig.advance_ms(15);

  EXPECT_FALSE(rig.session.active);
  EXPECT_FALSE(rig.setup.countdown);
  EXPECT_EQ(rig.variables.hint(), c.stopped ? std::string(kBlock) : hint_before);
  EXPECT_EQ(rig.setup.countdown_cancels, c.countdown ? 1 : 0);
  if (c.run) {
    EXPECT_EQ(rig.records().back().at("reason"), kBlock);
  }
  const int asked = rig.gate.asked;
  const auto writes = rig.variables.writes;
  rig.advance_ms(150);
  EXPECT_EQ(rig.gate.asked - asked, 10);
  EXPECT_EQ(rig.setup.capture_checks, checks);
  EXPECT_EQ(rig.variables.writes, writes);

  rig.gate.reason.clear();
  rig.advance_ms(150);
  EXPECT_EQ(rig.setup.starts, 0);  // the toggle held across the block does nothing
  rig.release_all();
  rig.advance_ms(15);
  rig.hold({kCtrl, kAlt, 'S'});
  rig.advance_ms(15);
  EXPECT_EQ(rig.setup.starts, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockTest,
                         ::testing::Values(BlockCase{"ActiveRun", true, false, true},
                                           BlockCase{"Idle", false, false, false},
                                           BlockCase{"CountdownOnly", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollLoopTest, RecordingAShortcutSkipsTheTickButNotTheCaptureCheck) {
  rig.start_pickup();
  rig.advance_ms(30);
  const std::int64_t count = rig.session.count;
  const int checks = rig.setup.capture_checks;
  rig.control.state.recording_shortcut = true;
  rig.hold({kCtrl, kAlt, 'X'});  // not even the emergency stop is polled
  rig.advance_ms(1020);
  EXPECT_TRUE(rig.session.active);
  EXPECT_EQ(rig.session.count, count);
  EXPECT_EQ(rig.setup.capture_checks - checks, 2);
  rig.control.state.recording_shortcut = false;
  rig.advance_ms(15);
  EXPECT_FALSE(rig.session.active);
}

struct InjectedError {
  const char* name;
  std::function<void(RunControlRig&)> inject;
};

class InjectedErrorTest : public PollLoopTest,
                          public ::testing::WithParamInterface<InjectedError> {};

// An error anywhere in a pass ends the run with its text, shows it, and the loop goes on.
TEST_P(InjectedErrorTest, StopsTheRunShowsTheErrorAndTheLoopGoesOn) {
  rig.start_pickup();
  rig.advance_ms(30);
  GetParam().inject(rig);
  for (int i = 0; i < 100 && rig.session.active; ++i) rig.scheduler.run_next();

  EXPECT_FALSE(rig.session.active);
  EXPECT_EQ(rig.variables.hint(), "Stopped: Injected failure.");
  EXPECT_EQ(rig.records().back().at("event"), "stop");
  EXPECT_EQ(rig.records().back().at("reason"), "Injected failure.");
  EXPECT_EQ(rig.variables.metric(), std::to_string(rig.session.count) + " clicks sent | STOPPED");
  ASSERT_EQ(rig.scheduler.timers.pending(), 1u);
  EXPECT_TRUE(rig.scheduler.timers.is_pending(rig.control.state.timer));

  rig.setup.on_capture_check = nullptr;
  rig.gate.on_ask = nullptr;
  rig.variables.before_write = nullptr;
  const int asked = rig.gate.asked;
  rig.advance_ms(15);  // a normal pass after the idle delay
  EXPECT_EQ(rig.gate.asked, asked + 1);
}

const auto fail = [] { throw ValueError("Injected failure."); };

INSTANTIATE_TEST_SUITE_P(
    Cases, InjectedErrorTest,
    ::testing::Values(
        InjectedError{"RunGate", [](RunControlRig& r) { r.gate.on_ask = fail; }},
        InjectedError{"CaptureCheck", [](RunControlRig& r) { r.setup.on_capture_check = fail; }},
        InjectedError{"StatusRender",
                      [](RunControlRig& r) {
                        r.variables.before_write = [](StatusText which, std::string_view text) {
                          if (which == StatusText::kMetric && text.find("PICKUP") != text.npos) {
                            fail();
                          }
                        };
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing action of a shortcut: the status line shows it and the loop goes on.
TEST_F(PollLoopTest, AFailingShortcutActionIsShownAndTheLoopGoesOn) {
  rig.setup.on_start = fail;
  rig.hold({kCtrl, kAlt, 'S'});
  rig.advance_ms(15);
  EXPECT_EQ(rig.variables.hint(), "Stopped: Injected failure.");
  rig.setup.on_start = nullptr;
  rig.release_all();
  rig.advance_ms(15);
  rig.hold({kCtrl, kAlt, 'S'});
  rig.advance_ms(15);
  EXPECT_EQ(rig.setup.starts, 2);
}

// An error raised while a pass's error is handled leaves for the callback-error chain, and the
// loop is armed again all the same, as long as the root exists.
TEST_F(PollLoopTest, AnErrorThatEscapesThePassStillRearmsTheLoop) {
  rig.start_pickup();
  rig.advance_ms(30);
  rig.setup.on_capture_check = fail;
  rig.variables.before_write = [](StatusText which, std::string_view text) {
    if (which == StatusText::kHint && text.starts_with("Stopped: ")) {
      throw std::runtime_error("The status line is gone.");
    }
  };
  EXPECT_THROW(rig.advance_ms(600), std::runtime_error);
  EXPECT_FALSE(rig.session.active);
  ASSERT_EQ(rig.scheduler.timers.pending(), 1u);
  EXPECT_TRUE(rig.scheduler.timers.is_pending(rig.control.state.timer));

  rig.setup.on_capture_check = nullptr;
  rig.start_pickup();
  rig.hold({kCtrl, kAlt, 'X'});
  rig.advance_ms(15);  // the emergency stop is still polled
  EXPECT_FALSE(rig.session.active);
}

TEST_F(PollLoopTest, AnEscapedErrorAfterTheRootWentArmsNothing) {
  rig.gate.on_ask = fail;
  rig.variables.before_write = [](StatusText, std::string_view) {
    throw std::runtime_error("The root window is gone.");
  };
  rig.view.exists = false;
  EXPECT_THROW(rig.advance_ms(15), std::runtime_error);
  EXPECT_EQ(rig.scheduler.timers.pending(), 0u);
}

TEST_F(PollLoopTest, TheFirstHeartbeatComesAt60SecondsOfRunning) {
  rig.start_pickup();
  const double started = rig.clock.now();
  rig.advance_ms(59900);
  EXPECT_THAT(rig.record_events(), ElementsAre("pickup_start"));
  rig.advance_ms(115);
  ASSERT_THAT(rig.record_events(), ElementsAre("pickup_start", "heartbeat"));
  const Json heartbeat = rig.records().back();
  EXPECT_EQ(heartbeat.at("phase"), "PICKUP");
  EXPECT_GE(heartbeat.at("elapsed").get<double>(), 60.0);
  EXPECT_GE(rig.control.state.heartbeat_next, started + 120);
  rig.advance_ms(59800);
  EXPECT_EQ(rig.record_events().size(), 2u);  // the next one 60 s after this one
}

TEST_F(PollLoopTest, ARunEndedByItsOwnTickShowsItsReasonAndTakesNoSample) {
  rig.start_pickup();
  rig.advance_ms(15);
  rig.world.set_foreground(
      rig.world.create_window({.pid = 777, .title = u"Notepad", .rect = {0, 0, 300, 200}}));
  for (int i = 0; i < 1000 && rig.session.active; ++i) {
    rig.control.state.diagnostic_next = 0;  // a sample is due in every pass
    rig.scheduler.run_next();
  }
  ASSERT_FALSE(rig.session.active);
  EXPECT_THAT(rig.session.reason, ::testing::StartsWith("Focus the captured game window."));
  EXPECT_EQ(rig.variables.hint(),
            rig.session.reason + " Z presses: " + std::to_string(rig.session.count) + ".");
  EXPECT_EQ(rig.diagnostics.names().back(), "stop");  // no sample after it in that pass
  EXPECT_THAT(rig.record_events(), ElementsAre("pickup_start", "stop"));
}

// A pickup run from its shortcut, sampled for diagnostics, ended by the emergency stop.
TEST_F(PollLoopTest, PickupFromItsShortcutUntilTheEmergencyStop) {
  rig.modes.on_pickup = [this] { rig.start_pickup(); };
  rig.hold({kAlt, 'B'});
  rig.advance_ms(15);
  ASSERT_TRUE(rig.session.pickup_mode);
  // The shortcut's Alt is still down, so the run waits before its first press.
  EXPECT_EQ(rig.variables.hint(),
            std::string(ClickSession::kModifierWaitReason) + " Z presses: 0.");
  rig.release_all();  // Alt held would keep the pickup key up
  rig.advance_ms(16000);

  EXPECT_TRUE(rig.session.active);
  EXPECT_GE(rig.session.count, 15 * 6);
  EXPECT_EQ(z_presses(), rig.session.count);
  EXPECT_EQ(rig.variables.metric(),
            std::to_string(rig.session.count) + " Z presses | PICKUP | 6 presses/s");
  ASSERT_THAT(rig.diagnostics.names(), ElementsAre("start", "transition", "heartbeat"));
  EXPECT_EQ(rig.diagnostics.events[0].at("action"), "pickup");

  rig.hold({kCtrl, kAlt, 'X'});
  rig.advance_ms(15);
  EXPECT_FALSE(rig.session.active);
  EXPECT_TRUE(rig.world.keys_held_by_input().empty());  // Z released
  EXPECT_EQ(rig.variables.hint(),
            "Stopped by user. Clicks sent: " + std::to_string(rig.session.count) + ".");
  EXPECT_THAT(rig.record_events(), ElementsAre("pickup_start", "stop"));
  const Json stop = rig.records().back();
  EXPECT_EQ(stop.at("reason"), "Stopped by user.");
  EXPECT_EQ(stop.at("clicks"), rig.session.count);
  EXPECT_EQ(rig.variables.last_stop(), "Last stop (2024-05-01 14:03:22+0200): Stopped by user.");
  EXPECT_THAT(rig.diagnostics.names(), ElementsAre("start", "transition", "heartbeat", "stop"));
  EXPECT_EQ(rig.diagnostics.events.back().at("code"), "user_stop");
}

// Runs that cannot change their run state send "heartbeat" samples, in later runs too.
TEST_F(PollLoopTest, LaterRunsWithTheSameStateSampleAsHeartbeats) {
  rig.start_pickup();
  rig.advance_ms(30);
  rig.control.stop();
  rig.advance_ms(20000);  // no sample while nothing runs
  rig.start_pickup();
  rig.advance_ms(30);
  EXPECT_THAT(rig.diagnostics.names(),
              ElementsAre("start", "transition", "stop", "start", "heartbeat"));
}

TEST(StopTest, StopWithNothingRunningRewritesTheLinesAndRecordsNothing) {
  RunControlRig rig;
  rig.session.count = 7;
  rig.control.stop();
  EXPECT_EQ(rig.variables.hint(), "Stopped by user. Clicks sent: 7.");
  EXPECT_EQ(rig.variables.metric(), "7 clicks sent | STOPPED");
  EXPECT_EQ(rig.variables.progress(), "Not running. Settings apply at the next Start.");
  EXPECT_TRUE(rig.records().empty());
  const auto writes = rig.variables.writes;
  rig.control.stop();  // the same lines again: nothing is rewritten
  EXPECT_EQ(rig.variables.writes, writes);
}

TEST(StopTest, StopCancelsTheCountdownAndRecordsTheRunsStop) {
  RunControlRig rig;
  rig.setup.countdown = true;
  rig.control.stop();
  EXPECT_EQ(rig.setup.countdown_cancels, 1);
  EXPECT_FALSE(rig.setup.countdown);
  rig.start_pickup();
  rig.control.stop();
  EXPECT_EQ(rig.setup.countdown_cancels, 1);
  EXPECT_THAT(rig.record_events(), ElementsAre("pickup_start", "stop"));
  EXPECT_EQ(rig.records().back().at("reason"), "Stopped by user.");
}

}  // namespace
}  // namespace varn::ui
