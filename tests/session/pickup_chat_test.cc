// The pickup and chat-repeat modes, stepped by the poll loop on the fake clock against the real
// desktop over a simulated game window: their starts,
// key timelines to the millisecond, pauses and stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "session/click_session.h"
#include "support/session/run_harness.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::game_target;
using ::varn::testing::refusal;
using ::varn::testing::RunHarness;

constexpr const char* kPickupRunning =
    "Pickup running: Z held 30ms per press. Toggle pickup or emergency stop to stop.";
constexpr const char* kChatRunning = "Chat repeat running. Toggle chat or emergency stop to stop.";
constexpr const char* kWaiting = "Waiting: release Ctrl, Alt and Shift to begin clicking.";

class PickupChatTest : public ::varn::testing::SessionFixture {
 protected:
  PickupChatTest() : run(session, clock) {}

  // The keys the game received, as "key@ms" with ms counted from `start` and rounded to whole
  // milliseconds ("z" pressed, "z_up" released).
  std::vector<std::string> timeline(double start) const {
    std::vector<std::string> out;
    for (const auto& e : screen.inputs) {
      out.push_back(e.kind + "@" +
                    std::to_string(static_cast<long>(std::nearbyint((e.at - start) * 1000))));
    }
    return out;
  }

  // The times of the chat keys (Enter, Up, Down) the game received.
  std::vector<double> chat_times() const {
    std::vector<double> out;
    for (const auto& e : screen.inputs) {
      if (e.kind == "enter" || e.kind == "up" || e.kind == "down") out.push_back(e.at);
    }
    return out;
  }

  RunHarness run;
};

TEST_F(PickupChatTest, PickupStartsAPickupRun) {
  session.start_pickup(game_target(), 6);
  EXPECT_TRUE(session.pickup_mode);
  EXPECT_TRUE(session.until_success);
  EXPECT_FALSE(session.chat_mode);
  EXPECT_EQ(session.reason, kPickupRunning);
  EXPECT_DOUBLE_EQ(session.period_s, 1.0 / 6);
  EXPECT_EQ(refusal([&] { session.start_pickup(game_target(), 0.5); }),
            "Use 1–20 double-click attempts per second.");
}

TEST_F(PickupChatTest, PickupAtTwentyFillsThePeriodWithHoldAndGap) {
  session.start_pickup(game_target(), 20);
  run.run_for(0.2);
  EXPECT_THAT(timeline(1000.0), ElementsAre("z@0", "z_up@30", "z@50", "z_up@80", "z@100",
                                            "z_up@130", "z@150", "z_up@180"));
  EXPECT_EQ(session.count, 4);
  EXPECT_EQ(session.reason, kPickupRunning);
}

TEST_F(PickupChatTest, PickupAtOnePerSecondStillHolds30Ms) {
  session.start_pickup(game_target(), 1);
  run.run_for(2.5);
  EXPECT_THAT(timeline(1000.0),
              ElementsAre("z@0", "z_up@30", "z@1000", "z_up@1030", "z@2000", "z_up@2030"));
  // The poll loop wakes at most 5 ms apart while it waits for the next press.
  EXPECT_EQ(*std::max_element(run.delays.begin(), run.delays.end()), 5);
}

TEST_F(PickupChatTest, ModifierReleasesZAtOnceAndPausesPresses) {
  session.start_pickup(game_target(), 10);
  run.step();         // Z down at 0
  run.step();         // 5 ms
  screen.hold({18});  // Alt
  run.step();         // 10 ms: Z released at once
  EXPECT_EQ(session.reason, kWaiting);
  EXPECT_FALSE(session.pickup_down);
  run.run_for(0.2);
  screen.hold({});
  const double released = clock.now();
  run.run_for(0.2);
  // No press while Alt is down; the next follows within 40 ms of the release.
  const std::vector<double> downs = screen.times("z");
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(timeline(1000.0)[1], "z_up@10");
  EXPECT_GT(downs[1], released);
  EXPECT_LE(downs[1] - released, 0.04);
}

TEST_F(PickupChatTest, RefusedKeyDownIsReleasedByTheStop) {
  session.start_pickup(game_target(), 10);
  screen.fail("SendInput", 1);
  run.step();
  EXPECT_THAT(stops, ElementsAre("Windows rejected pickup key input."));
  EXPECT_FALSE(session.pickup_down);
  EXPECT_EQ(screen.count("z_up"), 1);
  EXPECT_EQ(session.count, 0);
}

TEST_F(PickupChatTest, EmergencyStopEndsPickupWithZReleased) {
  session.start_pickup(game_target(), 10);
  run.step();
  screen.hold({17, 18, 88});
  run.step();
  EXPECT_THAT(stops, ElementsAre("Stopped by user."));
  EXPECT_EQ(screen.count("z_up"), 1);
  EXPECT_EQ(session.poll_delay_ms(), 15);
}

TEST_F(PickupChatTest, NeitherModeEndsByTime) {
  session.start_pickup(game_target(), 1);
  EXPECT_FALSE(run.run_for(125));
  EXPECT_EQ(session.count, 125);
  session.start_chat(game_target(), 60);
  EXPECT_FALSE(run.run_for(125));
  EXPECT_TRUE(session.active);
}

TEST_F(PickupChatTest, ChatStartChecksTheIntervalFirst) {
  session.start(game_target(), 4, 20);
  tick_at(1000.0);
  EXPECT_EQ(refusal([&] { session.start_chat(game_target(), true); }),
            "Use numeric seconds between messages.");
  EXPECT_EQ(refusal([&] { session.start_chat(game_target(), 300.5); }),
            "Use 1–300 seconds between chat messages.");
  EXPECT_EQ(refusal([&] { session.start_chat(game_target(), 0.5); }),
            "Use 1–300 seconds between chat messages.");
  // The permit run goes on untouched.
  EXPECT_TRUE(session.active);
  EXPECT_FALSE(session.chat_mode);
  EXPECT_EQ(session.count, 1);

  session.start_chat(game_target(), "2.5");
  EXPECT_TRUE(session.chat_mode);
  EXPECT_TRUE(session.until_success);
  EXPECT_EQ(session.chat_interval_s, 2.5);
  EXPECT_EQ(session.count, 0);
  EXPECT_EQ(session.reason, kChatRunning);
}

TEST_F(PickupChatTest, ChatTimeline) {
  session.start_chat(game_target(), 10);
  run.run_for(40.5);
  EXPECT_THAT(timeline(1000.0),
              ElementsAre("enter@0", "up@75", "enter@150",  // message 1
                          "down@10150", "enter@10225",      // message 2
                          "up@20225", "enter@20300",        // message 3
                          "down@30300", "enter@30375", "up@40375", "enter@40450"));
  EXPECT_EQ(session.count, 5);  // one per message-ending Enter
  EXPECT_EQ(session.reason, kChatRunning);
  // While it waits between messages, the loop sleeps 15 ms at a time.
  EXPECT_EQ(*std::max_element(run.delays.begin(), run.delays.end()), 15);
}

struct ManualKeyCase {
  const char* name;
  int key;
  double at;  // seconds into the run
};

class ManualChatKeyTest : public PickupChatTest,
                          public ::testing::WithParamInterface<ManualKeyCase> {};

TEST_P(ManualChatKeyTest, StopsTheRun) {
  session.start_chat(game_target(), 10);
  run.run_for(GetParam().at);
  const std::size_t sent = chat_times().size();
  screen.hold({GetParam().key});
  run.step();
  EXPECT_THAT(stops, ElementsAre("Chat stopped: manual Enter or arrow input detected."));
  EXPECT_EQ(chat_times().size(), sent);
}

INSTANTIATE_TEST_SUITE_P(Keys, ManualChatKeyTest,
                         ::testing::Values(ManualKeyCase{"EnterInAMessage", 13, 0.05},
                                           ManualKeyCase{"UpWhileWaiting", 38, 3.0},
                                           ManualKeyCase{"DownWhileWaiting", 40, 9.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickupChatTest, ModifierDuringAMessageStopsTheChat) {
  session.start_chat(game_target(), 10);
  run.step();  // the opening Enter: a message is under way
  screen.hold({16});
  run.step();
  EXPECT_THAT(stops, ElementsAre("Chat stopped: modifier pressed during a message."));
}

TEST_F(PickupChatTest, ModifierBetweenMessagesOnlyWaits) {
  session.start_chat(game_target(), 10);
  run.run_for(1.0);  // message 1 sent at 150 ms
  screen.hold({17});
  run.run_for(2.0);
  EXPECT_EQ(session.reason, kWaiting);
  EXPECT_TRUE(session.active);
  screen.hold({});
  const double released = clock.now();
  run.run_for(0.1);
  // The next key follows within 40 ms instead of after the rest of the interval.
  const std::vector<double> keys = chat_times();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_LE(keys[3] - released, 0.04);
  EXPECT_EQ(screen.inputs[3].kind, "down");
}

TEST_F(PickupChatTest, LostFocusStopsTheChat) {
  session.start_chat(game_target(), 10);
  run.step();
  screen.focus_other();
  run.run_for(1);
  EXPECT_THAT(stops, ElementsAre("Focus the captured game window."));
  EXPECT_EQ(session.chat_step, 1);
}

}  // namespace
}  // namespace varn
