// The pickup and chat-repeat modes, stepped by the poll loop on the fake clock: their starts,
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

  // The keys sent, as "kind@ms" with ms counted from `start` and rounded to whole milliseconds.
  std::vector<std::string> timeline(double start) const {
    std::vector<std::string> out;
    for (const auto& e : desktop.log) {
      const std::string name = e.kind == "chat" ? e.text : e.kind;
      out.push_back(name + "@" +
                    std::to_string(static_cast<long>(std::nearbyint((e.at - start) * 1000))));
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
  EXPECT_DOUBLE_EQ(session.period, 1.0 / 6);
  EXPECT_EQ(refusal([&] { session.start_pickup(game_target(), 0.5); }),
            "Use 1–20 double-click attempts per second.");
}

TEST_F(PickupChatTest, PickupAtTwentyFillsThePeriodWithHoldAndGap) {
  session.start_pickup(game_target(), 20);
  run.run_for(0.2);
  EXPECT_THAT(timeline(1000.0),
              ElementsAre("pickup_down@0", "pickup_up@30", "pickup_down@50", "pickup_up@80",
                          "pickup_down@100", "pickup_up@130", "pickup_down@150", "pickup_up@180"));
  EXPECT_EQ(session.count, 4);
  EXPECT_EQ(session.reason, kPickupRunning);
}

TEST_F(PickupChatTest, PickupAtOnePerSecondStillHolds30Ms) {
  session.start_pickup(game_target(), 1);
  run.run_for(2.5);
  EXPECT_THAT(timeline(1000.0),
              ElementsAre("pickup_down@0", "pickup_up@30", "pickup_down@1000", "pickup_up@1030",
                          "pickup_down@2000", "pickup_up@2030"));
  // The poll loop wakes at most 5 ms apart while it waits for the next press.
  EXPECT_EQ(*std::max_element(run.delays.begin(), run.delays.end()), 5);
}

TEST_F(PickupChatTest, ModifierReleasesZAtOnceAndPausesPresses) {
  session.start_pickup(game_target(), 10);
  run.step();               // Z down at 0
  run.step();               // 5 ms
  desktop.down.insert(18);  // Alt
  run.step();               // 10 ms: Z released at once
  EXPECT_EQ(session.reason, kWaiting);
  EXPECT_FALSE(session.pickup_down);
  run.run_for(0.2);
  desktop.down.clear();
  const double released = clock.now();
  run.run_for(0.2);
  // No press while Alt is down; the next follows within 40 ms of the release.
  const std::vector<double> downs = desktop.times("pickup_down");
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(timeline(1000.0)[1], "pickup_up@10");
  EXPECT_GT(downs[1], released);
  EXPECT_LE(downs[1] - released, 0.04);
}

TEST_F(PickupChatTest, RefusedKeyDownIsReleasedByTheStop) {
  session.start_pickup(game_target(), 10);
  desktop.failing_pickup_presses = 1;
  run.step();
  EXPECT_THAT(stops, ElementsAre("Windows rejected pickup key input."));
  EXPECT_FALSE(session.pickup_down);
  EXPECT_EQ(desktop.inputs("pickup_up"), 1);
  EXPECT_EQ(session.count, 0);
}

TEST_F(PickupChatTest, EmergencyStopEndsPickupWithZReleased) {
  session.start_pickup(game_target(), 10);
  run.step();
  desktop.down = {17, 18, 88};
  run.step();
  EXPECT_THAT(stops, ElementsAre("Stopped by user."));
  EXPECT_EQ(desktop.inputs("pickup_up"), 1);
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
  EXPECT_EQ(session.chat_interval, 2.5);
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
  const int sent = desktop.inputs("chat");
  desktop.down.insert(GetParam().key);
  run.step();
  EXPECT_THAT(stops, ElementsAre("Chat stopped: manual Enter or arrow input detected."));
  EXPECT_EQ(desktop.inputs("chat"), sent);
}

INSTANTIATE_TEST_SUITE_P(Keys, ManualChatKeyTest,
                         ::testing::Values(ManualKeyCase{"EnterInAMessage", 13, 0.05},
                                           ManualKeyCase{"UpWhileWaiting", 38, 3.0},
                                           ManualKeyCase{"DownWhileWaiting", 40, 9.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickupChatTest, ModifierDuringAMessageStopsTheChat) {
  session.start_chat(game_target(), 10);
  run.step();  // the opening Enter: a message is under way
  desktop.down.insert(16);
  run.step();
  EXPECT_THAT(stops, ElementsAre("Chat stopped: modifier pressed during a message."));
}

TEST_F(PickupChatTest, ModifierBetweenMessagesOnlyWaits) {
  session.start_chat(game_target(), 10);
  run.run_for(1.0);  // message 1 sent at 150 ms
  desktop.down.insert(17);
  run.run_for(2.0);
  EXPECT_EQ(session.reason, kWaiting);
  EXPECT_TRUE(session.active);
  desktop.down.clear();
  const double released = clock.now();
  run.run_for(0.1);
  // The next key follows within 40 ms instead of after the rest of the interval.
  const std::vector<double> keys = desktop.times("chat");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_LE(keys[3] - released, 0.04);
  EXPECT_EQ(desktop.log[3].text, "down");
}

TEST_F(PickupChatTest, LostFocusStopsTheChat) {
  session.start_chat(game_target(), 10);
  run.step();
  desktop.front = WindowIdentity{0x9999, 1};
  run.run_for(1);
  EXPECT_THAT(stops, ElementsAre("Focus the captured game window."));
  EXPECT_EQ(session.chat_step, 1);
}

}  // namespace
}  // namespace varn
