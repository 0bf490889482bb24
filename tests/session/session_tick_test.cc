// The session step on the real desktop over a simulated game window: its order of priority, the
// time limit, breaks, held modifiers, the second click's deadline, the close and relisting workers'
// hand-overs, the dialog handlers and the name-result watch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/click_session.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::dialog_sample;
using ::varn::testing::game_target;
using ::varn::testing::GameScreen;
using ::varn::testing::kNameField;
using ::varn::testing::kNameHeader;
using ::varn::testing::kNameOk;
using ::varn::testing::kPermit;
using ::varn::testing::kRetryHeader;
using ::varn::testing::kRetryOk;
using ::varn::testing::other_sample;
using ::varn::testing::ScriptedCloseWorker;
using ::varn::testing::ScriptedRelistWorker;

constexpr const char* kWaiting = "Waiting: release Ctrl, Alt and Shift to begin clicking.";
constexpr const char* kNameSubmitted =
    "Name submitted. Waiting for the store or the known failure message.";
constexpr const char* kNotConfirmed =
    "Store opening was not confirmed. Inspect the game before restarting.";

class SessionTickTest : public ::varn::testing::SessionFixture {
 protected:
  std::vector<Point> clicked() const {
    std::vector<Point> points;
    for (const auto& e : screen.inputs) {
      if (e.kind == "click") points.push_back(e.point);
    }
    return points;
  }
};

TEST_F(SessionTickTest, InactiveSessionDoesNothing) {
  screen.hold({17, 18, 88});
  session.tick();
  EXPECT_EQ(session.reason, "Ready.");
  session.start(game_target(), 4, 20);
  session.stop("Stopped by user.");
  session.tick();
  EXPECT_TRUE(screen.inputs.empty());
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(SessionTickTest, EmergencyChordComesBeforeTheTargetCheck) {
  session.start(game_target(), 4, 20);
  screen.focus_other();
  screen.hold({17, 18, 88});
  session.tick();
  EXPECT_THAT(stops, ElementsAre("Stopped by user."));

  stops.clear();
  screen.focus_game();
  screen.hold({});
  session.start(game_target(), 4, 20);
  screen.focus_other();
  session.tick();
  EXPECT_THAT(stops, ElementsAre("Focus the captured game window."));
  EXPECT_TRUE(screen.inputs.empty());
}

TEST_F(SessionTickTest, TimeLimitUnlessUntilSuccess) {
  session.start(game_target(), 4, 20);
  tick_at(1000.0);
  tick_at(1000.04);
  tick_at(1019.99);
  EXPECT_EQ(session.count, 3);
  tick_at(1020.0);  // a pair's first click is pending, yet the limit comes first
  EXPECT_THAT(stops, ElementsAre("Time limit reached."));
  EXPECT_EQ(session.count, 3);

  session.start(game_target(), 4, 20);
  session.until_success = true;
  tick_at(1500.0);
  EXPECT_TRUE(session.active);
  EXPECT_EQ(session.count, 1);
}

TEST_F(SessionTickTest, TimeLimitIsCheckedAgainAfterTheHandlers) {
  session.start(game_target(), 4, 20);
  arm_name();                  // one handler: it takes its own capture, no shared observation
  screen.grab_seconds = 0.01;  // the handler's capture takes 10 ms
  tick_at(1019.995);
  EXPECT_THAT(stops, ElementsAre("Time limit reached."));
  EXPECT_EQ(screen.count("click"), 0);
}

TEST_F(SessionTickTest, SilentBreakCountsDownAndResumesInTheSameStep) {
  BreakConfig config;
  config.enabled = true;
  config.click_min = 2;
  config.click_max = 2;
  breaks.push(2);   // first spacing
  breaks.push(90);  // break length
  breaks.push(2);   // next spacing
  session.start(game_target(), 4, 120, std::nullopt, config);
  EXPECT_EQ(session.next_break, 2);

  tick_at(1000.0);
  tick_at(1000.04);  // the second click: count 2, yet no break splits the pair
  EXPECT_EQ(session.count, 2);
  EXPECT_EQ(session.break_until_s, 0);
  tick_at(1000.25);
  EXPECT_EQ(session.reason, "Scheduled break: 90 seconds remaining. No input sent.");
  EXPECT_EQ(session.break_until_s, 1090.25);
  tick_at(1000.75);
  EXPECT_EQ(session.reason, "Scheduled break: 90 seconds remaining. No input sent.");
  tick_at(1089.45);
  EXPECT_EQ(session.reason, "Scheduled break: 1 seconds remaining. No input sent.");
  EXPECT_EQ(session.count, 2);

  tick_at(1090.25);  // ends the break, draws the next spacing and starts a pair at once
  EXPECT_EQ(session.break_until_s, 0);
  EXPECT_EQ(session.next_break, 4);
  EXPECT_EQ(session.count, 3);
  EXPECT_THAT(screen.times("click"), ElementsAre(1000.0, 1000.04, 1090.25));
}

TEST_F(SessionTickTest, SlowBreakKeepsClickingAtTheBreakSpeed) {
  BreakConfig config;
  config.enabled = true;
  config.click_min = 2;
  config.click_max = 2;
  config.slow_enabled = true;
  config.slow_rate = 1;
  breaks.push(2);
  breaks.push(60);
  session.start(game_target(), 4, 120, std::nullopt, config);
  tick_at(1000.0);
  tick_at(1000.04);
  tick_at(1000.25);
  EXPECT_EQ(session.reason, "Scheduled break: 60 seconds remaining. Slow attempts.");
  tick_at(1000.25);  // the break lets pairs go on, at the slow rate
  EXPECT_EQ(session.count, 3);
  EXPECT_EQ(session.speed_phase, SpeedPhase::kSlow);
  EXPECT_EQ(session.period_s, 1.0);
}

TEST_F(SessionTickTest, HeldModifierDropsAHalfSentPair) {
  session.start(game_target(), 4, 20);
  tick_at(1000.0);
  screen.hold({16});  // Shift
  tick_at(1000.04);
  EXPECT_EQ(session.reason, kWaiting);
  EXPECT_FALSE(session.second);
  EXPECT_DOUBLE_EQ(session.next_s, 1000.08);
  tick_at(1000.06);  // still held: the wait moves on
  EXPECT_DOUBLE_EQ(session.next_s, 1000.1);
  screen.hold({});
  tick_at(1000.09);
  EXPECT_EQ(session.count, 1);
  tick_at(1000.1);
  EXPECT_EQ(session.count, 2);
  EXPECT_TRUE(session.second);  // a new pair, not the dropped one's second click
}

struct SecondClickCase {
  const char* name;
  double late_by;  // seconds after the first click
  bool sent;
};

class SecondClickTest : public SessionTickTest,
                        public ::testing::WithParamInterface<SecondClickCase> {};

TEST_P(SecondClickTest, SentUpTo250Ms) {
  session.start(game_target(), 4, 20);
  tick_at(1000.0);
  tick_at(1000.0 + GetParam().late_by);
  EXPECT_EQ(screen.count("click"), GetParam().sent ? 2 : 1);
  if (!GetParam().sent) {
    EXPECT_THAT(stops, ElementsAre("Double-click timing was delayed. Stopped rather than sending "
                                   "a late single click."));
  }
}

INSTANTIATE_TEST_SUITE_P(Timing, SecondClickTest,
                         ::testing::Values(SecondClickCase{"Due", 0.04, true},
                                           SecondClickCase{"Exactly250Ms", 0.25, true},
                                           SecondClickCase{"Late", 0.26, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTickTest, SecondClickNotYetDueWaits) {
  session.start(game_target(), 4, 20);
  tick_at(1000.0);
  tick_at(1000.039);
  EXPECT_TRUE(session.active);
  EXPECT_TRUE(session.second);
}

TEST_F(SessionTickTest, CloseWorkerWorksThenTheReopenStartsAtOnce) {
  session.start(game_target(), 4, 20);
  auto worker = std::make_unique<ScriptedCloseWorker>();
  ScriptedCloseWorker& close = *worker;
  close.reason = "Waiting for the known close-store confirmation.";
  close.answers = {false, true};
  session.reopen = std::move(worker);

  tick_at(1000.0);
  EXPECT_EQ(session.reason, "Waiting for the known close-store confirmation.");
  EXPECT_EQ(close.ticks, 1);
  screen.hold({17});  // a held modifier pauses the close worker too
  tick_at(1000.01);
  EXPECT_EQ(session.reason, kWaiting);
  EXPECT_EQ(close.ticks, 1);
  screen.hold({});

  close.started_at = 1000.0;
  close.confirmed_at = 1000.25;
  close.closure_metrics.capture_total_ms = 3.25;
  close.closure_metrics.first_closed_observation_ms = 9.0;
  tick_at(1000.3);
  EXPECT_FALSE(session.reopen);  // dropped
  EXPECT_EQ(session.restock_close_to_ok_ms, std::optional<double>(250.0));
  ASSERT_TRUE(session.restock_closure_ms);
  EXPECT_EQ(*session.restock_closure_ms, (ClosureMetrics{3.25, 0, 0, 9.0}));
  EXPECT_EQ(event("close_ok"), 1000.25);
  EXPECT_EQ(event("closed_seen"), 1000.3);
  EXPECT_EQ(event("first_permit"), 1000.3);
  EXPECT_TRUE(session.restock_mode);
  EXPECT_EQ(session.restock_fast_until_s, 1002.3);
  // The first reopen pair: 20 per second with a 20 ms gap.
  EXPECT_THAT(screen.times("click"), ElementsAre(1000.3));
  EXPECT_DOUBLE_EQ(session.next_s, 1000.32);
  tick_at(1000.32);
  EXPECT_EQ(event("first_pair_complete"), 1000.32);
  EXPECT_FALSE(session.first_reopen_pair);
}

struct CloseTimeCase {
  const char* name;
  std::optional<double> started_at;
  double confirmed_at;
  std::optional<double> close_to_ok_ms;
};

class CloseToOkTest : public SessionTickTest,
                      public ::testing::WithParamInterface<CloseTimeCase> {};

TEST_P(CloseToOkTest, FromTheCloseClickToTheConfirmation) {
  session.start(game_target(), 4, 20);
  auto worker = std::make_unique<ScriptedCloseWorker>();
  worker->answers = {true};
  worker->started_at = GetParam().started_at;
  worker->confirmed_at = GetParam().confirmed_at;
  session.reopen = std::move(worker);
  tick_at(1000.5);
  EXPECT_EQ(session.restock_close_to_ok_ms, GetParam().close_to_ok_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseToOkTest,
    ::testing::Values(CloseTimeCase{"NoCloseClickTime", std::nullopt, 10.25, std::nullopt},
                      CloseTimeCase{"QuarterSecond", 10.0, 10.25, 250.0},
                      CloseTimeCase{"ConfirmedBeforeClick", 10.25, 10.0, 0.0},
                      CloseTimeCase{"RoundedToOneDecimal", 10.0, 10.01234, 12.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTickTest, WorkerErrorStopsTheRunWithItsText) {
  session.start(game_target(), 4, 20);
  auto worker = std::make_unique<ScriptedCloseWorker>();
  ScriptedCloseWorker& close = *worker;
  close.failure = "Close & reopen stopped: permit is covered.";
  session.reopen = std::move(worker);
  tick_at(1000.0);
  EXPECT_THAT(stops, ElementsAre("Close & reopen stopped: permit is covered."));
  EXPECT_EQ(close.releases, 1);  // stop releases the worker's capture
  tick_at(1000.1);
  EXPECT_EQ(close.ticks, 1);
}

TEST_F(SessionTickTest, RelistingWorkerInCaptureDoesNotTakeOver) {
  session.start(game_target(), 4, 20);
  auto worker = std::make_unique<ScriptedRelistWorker>();
  ScriptedRelistWorker& relist = *worker;
  session.loop = std::move(worker);
  tick_at(1000.0);
  EXPECT_EQ(relist.ticks, 0);
  EXPECT_EQ(screen.count("click"), 1);
}

TEST_F(SessionTickTest, RelistingWorkerInChargeIgnoresLimitAndModifiers) {
  session.start(game_target(), 4, 20);
  auto worker = std::make_unique<ScriptedRelistWorker>();
  ScriptedRelistWorker& relist = *worker;
  relist.stage = RelistStage::kSale;
  session.loop = std::move(worker);
  tick_at(1030.0);
  screen.hold({16});
  tick_at(1030.1);
  EXPECT_TRUE(session.active);
  EXPECT_EQ(relist.ticks, 2);
  EXPECT_TRUE(screen.inputs.empty());
}

TEST_F(SessionTickTest, RelistingHandBackResetsTheHandlersAndReopens) {
  session.start(game_target(), 4, 20);
  AutoName& name = arm_name();
  AutoRetry& retry = arm_retry();
  name.done = true;
  name.marks.set("first_seen", 999.0);
  retry.hits = 2;
  retry.cooldown = true;
  retry.next = 1005.0;
  retry.retry_marks.set("first_seen", 998.0);
  auto worker = std::make_unique<ScriptedRelistWorker>();
  worker->stage = RelistStage::kWatch;
  worker->answers = {true};
  session.loop = std::move(worker);
  session.name_result_deadline_s = 1003.0;

  tick_at(1000.0);
  EXPECT_FALSE(name.done);
  EXPECT_EQ(name.reports.size(), 1u);
  EXPECT_EQ(retry.hits, 0);
  EXPECT_FALSE(retry.cooldown);
  EXPECT_EQ(retry.next, 0);
  EXPECT_TRUE(retry.retry_marks.empty());
  EXPECT_EQ(session.name_result_deadline_s, 0);
  EXPECT_TRUE(session.restock_mode);
  EXPECT_TRUE(session.first_reopen_pair);
  EXPECT_EQ(session.restock_fast_until_s, 1002.0);
  EXPECT_THAT(screen.times("click"), ElementsAre(1000.0));
}

// A relisting run is expected to carry both dialog handlers; one that lacks either still reopens,
// and the handler that is there is reset.
struct HandBackCase {
  const char* name;
  bool with_name;
  bool with_retry;
};

class HandBackHandlersTest : public SessionTickTest,
                             public ::testing::WithParamInterface<HandBackCase> {};

TEST_P(HandBackHandlersTest, ReopensWithWhicheverHandlerIsArmed) {
  session.start(game_target(), 4, 20);
  if (GetParam().with_name) arm_name().done = true;
  if (GetParam().with_retry) {
    AutoRetry& retry = arm_retry();
    retry.hits = 2;
    retry.cooldown = true;
    retry.next = 1005.0;
  }
  auto worker = std::make_unique<ScriptedRelistWorker>();
  worker->stage = RelistStage::kWatch;
  worker->answers = {true};
  session.loop = std::move(worker);
  tick_at(1000.0);
  EXPECT_TRUE(session.active) << session.reason;
  EXPECT_TRUE(session.restock_mode);
  EXPECT_EQ(screen.count("click"), 1);
  if (GetParam().with_name) {
    EXPECT_FALSE(session.auto_name->done);
  }
  if (GetParam().with_retry) {
    EXPECT_EQ(session.auto_retry->hits, 0);
    EXPECT_FALSE(session.auto_retry->cooldown);
    EXPECT_EQ(session.auto_retry->next, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandBackHandlersTest,
                         ::testing::Values(HandBackCase{"NameOnly", true, false},
                                           HandBackCase{"RetryOnly", false, true},
                                           HandBackCase{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTickTest, RelistingWorkerErrorStopsTheRun) {
  session.start(game_target(), 4, 20);
  auto worker = std::make_unique<ScriptedRelistWorker>();
  ScriptedRelistWorker& relist = *worker;
  relist.stage = RelistStage::kSale;
  relist.failure = "Relisting stopped: TO SELL dialog changed.";
  session.loop = std::move(worker);
  tick_at(1000.0);
  EXPECT_THAT(stops, ElementsAre("Relisting stopped: TO SELL dialog changed."));
  tick_at(1000.1);
  EXPECT_EQ(relist.ticks, 1);
  EXPECT_TRUE(screen.inputs.empty());
}

// The store-name dialog is confirmed, filled and submitted by mouse; then the watch waits 5 s
// for the own store, which never shows on this desktop.
TEST_F(SessionTickTest, NameDialogThenTheWatchTimesOut) {
  session.start(game_target(), 4, 20);
  arm_name();
  arm_retry();
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  EXPECT_EQ(session.reason, "Store-name dialog detected. Completing the calibrated name step.");
  // One observation for both handlers, no capture of their own.
  EXPECT_EQ(screen.grabs(), (std::vector<WindowRect>{{445, 291, 656, 315}}));
  tick_at(1000.01);  // confirmed: the field click
  tick_at(1000.06);  // typing
  tick_at(1000.11);  // OK
  screen.hide_patch(kNameHeader);
  EXPECT_THAT(clicked(), ElementsAre(kNameField, kNameOk));
  EXPECT_EQ(screen.count("type_name"), 1);
  EXPECT_EQ(session.reason, kNameSubmitted);
  EXPECT_EQ(session.name_result_deadline_s, 1005.11);
  EXPECT_EQ(session.name_result_next_s, 0);

  tick_at(1000.12);  // the first own-store check comes at once
  EXPECT_EQ(screen.grabs_of(800, 600), 1);
  tick_at(1000.15);  // not due yet: 50 ms between checks while nothing is seen
  EXPECT_EQ(screen.grabs_of(800, 600), 1);
  tick_at(1000.17);
  EXPECT_EQ(screen.grabs_of(800, 600), 2);
  EXPECT_EQ(session.reason, kNameSubmitted);
  EXPECT_TRUE(stops.empty());
  tick_at(1005.1);
  EXPECT_EQ(screen.grabs_of(800, 600), 3);
  tick_at(1005.11);  // no check due, still the deadline ends the watch
  EXPECT_THAT(stops, ElementsAre(kNotConfirmed));
  EXPECT_EQ(screen.grabs_of(800, 600), 3);
  EXPECT_EQ(screen.count("click"), 2);  // no permit click after the dialog appeared
}

TEST_F(SessionTickTest, DetectOnlyHandlerStopsTheRun) {
  session.start(game_target(), 4, 20);
  arm_name(/*submit=*/false);
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  tick_at(1000.01);
  EXPECT_THAT(stops,
              ElementsAre("Shop setup dialog detected. Stopped; finish the store setup manually."));
  EXPECT_TRUE(screen.inputs.empty());
}

TEST_F(SessionTickTest, PopupDuringTheWatchResumesClicking) {
  session.start(game_target(), 4, 20);
  AutoName& name = arm_name(true, /*use_enter=*/true);
  AutoRetry& retry = arm_retry();
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  tick_at(1000.01);  // typed and Enter in the confirming step
  screen.hide_patch(kNameHeader);
  ASSERT_EQ(session.reason, kNameSubmitted);

  screen.show_patch(kRetryHeader, other_sample());
  tick_at(1000.02);
  EXPECT_EQ(session.reason, "Varn unavailable after naming. Dismissing the message and retrying.");
  EXPECT_EQ(session.name_result_deadline_s, 0);
  EXPECT_FALSE(name.done);
  EXPECT_EQ(name.reports.size(), 2u);  // the confirmed attempt, filed again by reset
  tick_at(1000.03);                    // the popup's confirming look: OK clicked
  EXPECT_EQ(session.reason, "Known failure popup: dismissing and waiting. Retries: 1.");
  EXPECT_THAT(clicked(), ElementsAre(kRetryOk));
  tick_at(1000.04);  // still up
  EXPECT_EQ(session.reason, "Known failure popup: dismissing and waiting. Retries: 1.");
  screen.hide_patch(kRetryHeader);
  const int observations = screen.grabs_of(211, 24);
  tick_at(1000.05);  // gone: the same step begins a pair
  EXPECT_EQ(screen.grabs_of(211, 24), observations + 1);
  EXPECT_THAT(clicked(), ElementsAre(kRetryOk, kPermit));
  EXPECT_FALSE(retry.cooldown);
  EXPECT_EQ(retry.retry_marks.get("cleared"), std::optional<double>(1000.05));
}

TEST_F(SessionTickTest, NameSubmittedInTheReopenPhaseIsMarked) {
  session.start(game_target(), 4, 20);
  arm_name(true, true);
  session.restock_mode = true;
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  tick_at(1000.01);
  EXPECT_EQ(event("first_name_submitted"), 1000.01);
  EXPECT_EQ(event("last_name_submitted"), 1000.01);
  session.auto_name->reset();
  session.name_result_deadline_s = 0;
  tick_at(1000.5);
  tick_at(1000.51);
  EXPECT_EQ(event("first_name_submitted"), 1000.01);
  EXPECT_EQ(event("last_name_submitted"), 1000.51);
}

// The watch is entered only through the name handler, but a watch without one must not fail.
TEST_F(SessionTickTest, WatchWithoutHandlers) {
  session.start(game_target(), 4, 20);
  session.name_result_deadline_s = 1005.0;
  tick_at(1000.0);
  EXPECT_EQ(session.reason, kNameSubmitted);
  arm_retry();
  screen.show_patch(kRetryHeader, other_sample());
  tick_at(1000.1);
  EXPECT_EQ(session.reason, "Varn unavailable after naming. Dismissing the message and retrying.");
  EXPECT_TRUE(session.active);
}

// The watch checks the target and the stop keys after its capture, so a change while it looks
// ends the run; a capture refused with a value error only means the store was not seen, other
// errors end the run with their text.
struct WatchChangeCase {
  const char* name;
  std::function<void(GameScreen&)> change;
  const char* stop;
};

class WatchChangeTest : public SessionTickTest,
                        public ::testing::WithParamInterface<WatchChangeCase> {};

TEST_P(WatchChangeTest, ChangeDuringTheCaptureStopsTheRun) {
  session.start(game_target(), 4, 20);
  session.name_result_deadline_s = 1005.0;
  bool changed = false;
  screen.after_grab = [&](const WindowRect&) {
    if (!std::exchange(changed, true)) GetParam().change(screen);
  };
  tick_at(1000.0);
  EXPECT_EQ(screen.grabs_of(800, 600), 1);
  EXPECT_THAT(stops, ElementsAre(GetParam().stop));
  EXPECT_TRUE(screen.inputs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Watch, WatchChangeTest,
    ::testing::Values(WatchChangeCase{"StopKeys",
                                      [](GameScreen& s) {
                                        s.hold({17, 18, 88});
                                      },
                                      "Stopped by user."},
                      WatchChangeCase{"PermitCovered", [](GameScreen& s) { s.cover(kPermit); },
                                      "Permit position is covered or outside the game."},
                      WatchChangeCase{"FocusLost", [](GameScreen& s) { s.focus_other(); },
                                      "Focus the captured game window."},
                      WatchChangeCase{"BoundsUnreadable",
                                      [](GameScreen& s) { s.fail("GetWindowRect"); },
                                      "Cannot read game window bounds."}),
    [](const auto& info) { return std::string(info.param.name); });

// The watch looks every 50 ms until it sees the store, then 10 ms later again: a miss starts the
// count over, two sightings in a row end the run.
TEST_F(SessionTickTest, WatchNeedsTwoSightingsInARow) {
  session.start(game_target(), 4, 20);
  AutoName& name = arm_name(true, /*use_enter=*/true);
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  tick_at(1000.01);  // typed and Enter in the confirming step
  screen.hide_patch(kNameHeader);
  ASSERT_EQ(session.reason, kNameSubmitted);

  show_store(true);
  tick_at(1000.02);  // the first check comes at once
  EXPECT_EQ(session.owner_hits, 1);
  EXPECT_DOUBLE_EQ(session.name_result_next_s, 1000.03);
  EXPECT_EQ(name.marks.get("store_seen"), std::optional<double>(1000.02));
  show_store(false);
  tick_at(1000.031);  // gone at the confirming look
  EXPECT_EQ(session.owner_hits, 0);
  EXPECT_DOUBLE_EQ(session.name_result_next_s, 1000.081);
  EXPECT_EQ(session.reason, kNameSubmitted);
  show_store(true);
  tick_at(1000.08);  // not due yet
  EXPECT_EQ(screen.grabs_of(800, 600), 2);
  tick_at(1000.082);
  EXPECT_EQ(session.owner_hits, 1);
  EXPECT_EQ(name.marks.get("store_seen"), std::optional<double>(1000.02));  // the first stays
  EXPECT_TRUE(session.active);
  tick_at(1000.093);
  EXPECT_THAT(stops, ElementsAre("Own-store window detected after submitting the name."));
  EXPECT_EQ(name.marks.get("store_verified"), std::optional<double>(1000.093));
  EXPECT_EQ(screen.grabs_of(800, 600), 4);
  EXPECT_EQ(screen.count("click"), 0);
}

// With a relisting worker the verified store is the worker's to list in, not the end of the run.
TEST_F(SessionTickTest, VerifiedStoreBeginsTheRelistingWorker) {
  session.start(game_target(), 4, 20);
  AutoName& name = arm_name(true, /*use_enter=*/true);
  auto worker = std::make_unique<ScriptedRelistWorker>();
  ScriptedRelistWorker& relist = *worker;
  session.loop = std::move(worker);
  session.restock_mode = true;  // as after a hand-back
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  tick_at(1000.01);
  screen.hide_patch(kNameHeader);
  show_store(true);
  tick_at(1000.02);
  tick_at(1000.035);

  EXPECT_TRUE(session.active) << session.reason;
  EXPECT_EQ(relist.begins, 1);
  EXPECT_EQ(session.name_result_deadline_s, 0);
  EXPECT_EQ(session.owner_hits, 0);
  EXPECT_EQ(event("store_verified"), 1000.035);
  // The confirmed attempt's record, then the same attempt with the store's marks.
  ASSERT_EQ(name.reports.size(), 2u);
  EXPECT_EQ(name.reports.back()["store_seen"], 20.0);
  EXPECT_EQ(name.reports.back()["store_verified"], 35.0);
  // From the next step on the worker is in charge.
  tick_at(1000.05);
  EXPECT_EQ(relist.ticks, 1);
  EXPECT_EQ(screen.grabs_of(800, 600), 2);
}

TEST_F(SessionTickTest, HandlerErrorStopsTheRun) {
  session.start(game_target(), 4, 20);
  arm_name();
  screen.show_patch(kNameHeader, dialog_sample());
  tick_at(1000.0);
  screen.cover(kNameField);
  tick_at(1000.01);
  EXPECT_THAT(stops, ElementsAre("Game lost focus or the click position is covered."));
  EXPECT_EQ(session.auto_name->stage, NameStage::kField);
  tick_at(1000.1);
  EXPECT_TRUE(screen.inputs.empty());
}

}  // namespace
}  // namespace varn
