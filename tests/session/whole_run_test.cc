// Whole runs on the simulated game: a real Desktop on the simulated desktop's bindings, the game
// painted with the reference renderer and seen through the real recognisers, the session stepped
// by the poll loop (tick, poll delay, clock) on the fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "recognition/owner_store.h"
#include "recognition/patch_compare.h"
#include "session/click_session.h"
#include "support/fake_clock.h"
#include "support/scripted_random.h"
#include "support/session/run_harness.h"
#include "support/session/sim_game.h"
#include "support/session/sim_run_fixture.h"

namespace varn {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::varn::reference::ShopDialog;
using ::varn::testing::FakeClock;
using ::varn::testing::NameAnswer;
using ::varn::testing::PermitAnswer;
using ::varn::testing::RunHarness;
using ::varn::testing::ScriptedRandom;
using ::varn::testing::SimGame;
using ::varn::testing::SimRunFixture;

constexpr const char* kVerified = "Own-store window detected after submitting the name.";
constexpr const char* kUnavailable =
    "Varn unavailable after naming. Dismissing the message and retrying.";

class WholeRunTest : public SimRunFixture {
 protected:
  WholeRunTest() { session.pick_break = breaks.as_function<std::int64_t, std::int64_t>(); }

  // Milliseconds after `start` of each press on the permit, rounded.
  std::vector<long> click_ms(double start) const {
    std::vector<long> out;
    for (double t : game.permit_clicks) out.push_back(std::lround((t - start) * 1000));
    return out;
  }

  ScriptedRandom<std::int64_t> breaks;
};

TEST_F(WholeRunTest, TheGameIsSeenThroughTheRealRecognisers) {
  // The two calibrations tell the dialogs apart, both ways.
  EXPECT_FALSE(patch_match(name_cal.sample, retry_cal.sample));
  EXPECT_FALSE(patch_match(retry_cal.sample, name_cal.sample));
  EXPECT_FALSE(patch_match(name_cal.sample, desktop.patch(*name_cal.header)));  // hidden again
  EXPECT_THROW(detect_owner_store(desktop.frame(game.identity())), NoUniqueOwnerStore);
}

// (a) Double-clicks until the name dialog opens, two failure popups dismissed on the way, the name
// typed and confirmed, the own store seen twice.
TEST_F(WholeRunTest, PermitRunThroughTwoPopupsToTheStore) {
  game.permit_answers = {PermitAnswer::kNothing, PermitAnswer::kFailurePopup,
                         PermitAnswer::kNothing, PermitAnswer::kFailurePopup,
                         PermitAnswer::kNameDialog};
  session.start(game.target(), 10, 60);
  arm();
  ASSERT_TRUE(run.run_for(20));

  EXPECT_THAT(stops, ElementsAre(kVerified));
  EXPECT_EQ(game.popups_shown, 2);
  EXPECT_EQ(game.popups_dismissed, 2);
  EXPECT_EQ(session.auto_retry->retries, 2);
  EXPECT_THAT(game.submitted, ElementsAre("Varn Store"));
  EXPECT_TRUE(game.store_open());
  EXPECT_GE(game.double_clicks, 5);
  EXPECT_THAT(reasons, IsSupersetOf({"Sending double-clicks. Stop when shop setup opens.",
                                     "Known failure popup: dismissing and waiting. Retries: 1.",
                                     "Known failure popup: dismissing and waiting. Retries: 2.",
                                     "Store-name dialog detected. Completing the calibrated name "
                                     "step.",
                                     "Name submitted. Waiting for the store or the known failure "
                                     "message."}));
  const Marks& marks = session.auto_name->marks;
  ASSERT_TRUE(marks.contains("store_seen") && marks.contains("store_verified"));
  // Seen, then confirmed by the very next look 10 ms later.
  EXPECT_NEAR(*marks.get("store_verified") - *marks.get("store_seen"), 0.01, 0.002);
  EXPECT_EQ(session.auto_retry->retry_timings()["cycles"], 2);
  // Nothing is sent once the run has ended.
  const std::size_t sent = world.input_log().size();
  run.step();
  EXPECT_EQ(world.input_log().size(), sent);
  EXPECT_TRUE(world.keys_held_by_input().empty());
}

// (b) The popup instead of the store after naming: the run goes back to clicking and succeeds on
// the next name dialog.
TEST_F(WholeRunTest, PopupAfterNamingResumesClicking) {
  game.permit_answers = {PermitAnswer::kNameDialog, PermitAnswer::kNameDialog};
  game.name_answers = {NameAnswer::kFailurePopup, NameAnswer::kStoreOpens};
  session.start(game.target(), 10, 60);
  arm(/*use_enter=*/true);
  ASSERT_TRUE(run.run_for(20));

  EXPECT_THAT(stops, ElementsAre(kVerified));
  EXPECT_THAT(game.submitted, ElementsAre("Varn Store", "Varn Store"));
  EXPECT_EQ(game.popups_dismissed, 1);
  EXPECT_EQ(session.auto_name->attempt, 2);
  const auto unavailable = std::find(reasons.begin(), reasons.end(), kUnavailable);
  ASSERT_NE(unavailable, reasons.end());
  EXPECT_NE(
      std::find(unavailable, reasons.end(), "Sending double-clicks. Stop when shop setup opens."),
      reasons.end());
  // The failed attempt's record was filed when the popup showed, the second when it confirmed.
  EXPECT_EQ(session.auto_name->reports.size(), 3u);
}

// (c) Nothing ever answers: the run ends at its time limit.
TEST_F(WholeRunTest, TimeLimit) {
  session.start(game.target(), 5, 2);
  arm();
  ASSERT_TRUE(run.run_for(5));
  EXPECT_THAT(stops, ElementsAre("Time limit reached."));
  EXPECT_EQ(game.double_clicks, 10);
  EXPECT_THAT(click_ms(1000.0), ElementsAre(0, 40, 200, 240, 400, 440, 600, 640, 800, 840, 1000,
                                            1040, 1200, 1240, 1400, 1440, 1600, 1640, 1800, 1840));
  EXPECT_GE(stopped_at, 1002.0);
  EXPECT_LE(stopped_at, 1002.005);  // within one poll of the limit
}

// (d) The emergency chord: the run stops at the next step and nothing more goes out.
TEST_F(WholeRunTest, EmergencyChordStopsWithNothingMoreSent) {
  session.start(game.target(), 10, 60);
  arm();
  run.run_for(0.52);  // a pair's second click is pending now
  ASSERT_TRUE(session.second);
  const std::size_t sent = world.input_log().size();
  world.set_key(17, true);
  world.set_key(18, true);
  world.set_key(88, true);
  run.run_for(1);
  EXPECT_THAT(stops, ElementsAre("Stopped by user."));
  EXPECT_EQ(world.input_log().size(), sent);
}

// (e) A scheduled break with scripted draws: ten clicks, a silent 3 s break, ten more.
TEST_F(WholeRunTest, ScheduledBreak) {
  BreakConfig config;
  config.enabled = true;
  config.click_min = 10;
  config.click_max = 10;
  config.seconds_min = 3;
  config.seconds_max = 3;
  breaks.push(10);  // first spacing
  breaks.push(3);   // break length
  breaks.push(10);  // spacing after the break
  breaks.push(3);
  session.start(game.target(), 10, 30, std::nullopt, config);
  arm();
  run.run_for(4.5);

  const std::vector<long> ms = click_ms(1000.0);
  ASSERT_GE(ms.size(), 20u);
  EXPECT_EQ(ms[9], 440);
  EXPECT_EQ(ms[10], 3445);  // the first step at the break's end starts a pair
  EXPECT_EQ(ms[19], 3885);
  EXPECT_THAT(reasons, IsSupersetOf({"Scheduled break: 3 seconds remaining. No input sent.",
                                     "Scheduled break: 2 seconds remaining. No input sent.",
                                     "Scheduled break: 1 seconds remaining. No input sent."}));
  EXPECT_EQ(breaks.remaining(), 0u);  // the second break started after click 20
  EXPECT_EQ(ms.size(), 20u);
}

// (f) Pickup and chat repeat through the real desktop: the game's key log to the millisecond.
TEST_F(WholeRunTest, PickupTimeline) {
  session.start_pickup(game.target(), 20);
  run.run_for(0.16);
  EXPECT_THAT(game.key_timeline(1000.0),
              ElementsAre("down 44@0", "up 44@30", "down 44@50", "up 44@80", "down 44@100",
                          "up 44@130", "down 44@150"));
  session.stop();
  EXPECT_THAT(game.key_timeline(1000.0), Contains("up 44@160"));  // Z released at the stop
  EXPECT_TRUE(world.keys_held_by_input().empty());
}

TEST_F(WholeRunTest, ChatTimeline) {
  session.start_chat(game.target(), 10);
  run.run_for(20.4);
  EXPECT_THAT(game.key_timeline(1000.0, /*with_ups=*/false),
              ElementsAre("down 28@0", "down 72@75", "down 28@150", "down 80@10150",
                          "down 28@10225", "down 72@20225", "down 28@20300"));
  EXPECT_EQ(session.count, 3);
  // Each key goes down and up in the same call; the arrows are extended keys.
  for (const SimGame::Key& k : game.keys) EXPECT_EQ(k.extended, k.scan == 72 || k.scan == 80);
  EXPECT_EQ(game.keys.size(), 14u);
}

// (g) A stalled poll loop: the second click would come 0.3 s after the first, so the run stops
// instead of sending a late single click.
TEST_F(WholeRunTest, LateSecondClickIsNeverSent) {
  session.start(game.target(), 4, 60);
  arm();
  run.step();  // the first click of the first pair
  ASSERT_TRUE(session.second);
  run.oversleep = 0.3;
  run.run_for(1);
  EXPECT_THAT(stops, ElementsAre("Double-click timing was delayed. Stopped rather than sending a "
                                 "late single click."));
  EXPECT_EQ(game.permit_clicks.size(), 1u);
  EXPECT_EQ(game.double_clicks, 0);
  EXPECT_EQ(world.input_log().size(), 2u);  // that click's button down and up
}

}  // namespace
}  // namespace varn
