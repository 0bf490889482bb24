// The setup on the simulated game, through the real recognisers and the real desktop: detection of
// the store-name dialog and of the failure popup as the game shows them, the saved file,
// following a dragged window, and the restore after a restart at the new place; and the player's
// whole road through the armed actions, from the permit capture to a run that reaches the store
// and a fast Close & reopen of that store.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "settings/dialog_captures.h"
#include "settings/window_moves.h"
#include "support/fake_clock.h"
#include "support/session/run_harness.h"
#include "support/session/sim_game.h"
#include "support/temp_dir.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::SetupRig;
using testing::NameAnswer;
using testing::PermitAnswer;
using testing::SimGame;

const std::vector<std::string> kAllCaptured{"Permit: Captured", "Store name: Captured (1/1)",
                                            "Retry popup: Captured (1/1)"};

// The player's double-click on the permit, and the game's answer a moment later.
void double_click_permit(SetupRig& rig, SimGame& game, testing::FakeClock& clock) {
  rig.desktop.click(game.permit(), game.identity());
  clock.advance(0.1);
  rig.desktop.click(game.permit(), game.identity());
  clock.advance(0.2);
  game.update();
}

TEST(WholeSetup, DetectedDialogsAreSavedFollowTheWindowAndComeBackAtItsNewPlace) {
  sim::World world;
  testing::FakeClock clock;
  SimGame game(world, clock);
  const WindowRect moved{game.rect().left + 40, game.rect().top - 10, game.rect().right + 40,
                         game.rect().bottom - 10};
  std::string saved_file;
  SetupState followed;
  {
    SetupRig rig(world, clock);
    // The permit as its capture takes it: the window in front, the cursor on the permit and the
    // window's rectangle (that capture is the arming flow's; here the state is set the same way).
    rig.flows.state.target = game.target();

    // The player double-clicks the permit and the store-name dialog opens.
    game.permit_answers = {PermitAnswer::kNameDialog};
    game.name_answers = {NameAnswer::kFailurePopup};
    double_click_permit(rig, game, clock);
    ASSERT_TRUE(game.name_dialog_open());
    const std::size_t inputs_before = world.input_log().size();
    rig.flows.detect_visible_dialog();
    EXPECT_EQ(rig.hint.value,
              "Detected store-name dialog. Locations saved; no click or typing sent.");
    EXPECT_EQ(world.input_log().size(), inputs_before);

    // Enter on the dialog; the place was taken meanwhile, so the failure popup shows.
    rig.desktop.press_enter(game.identity(), [] { return true; });
    clock.advance(0.4);
    game.update();
    ASSERT_TRUE(game.popup_open());
    rig.flows.detect_visible_dialog();
    EXPECT_EQ(rig.hint.value, "Detected failure popup. Locations saved; no click or typing sent.");

    // The detected OK point is the popup's OK button: the game takes a click there.
    rig.desktop.click(*rig.flows.state.retry_cal.ok, game.identity());
    clock.advance(0.1);
    game.update();
    EXPECT_FALSE(game.popup_open());
    EXPECT_EQ(game.popups_dismissed, 1);

    const SetupState& s = rig.flows.state;
    EXPECT_EQ(read_dialog_captures(rig.dialog_file(), game.rect()),
              (DialogCaptures{s.dialog_cal, s.retry_cal}));
    EXPECT_EQ(rig.indicators.badge_texts(), kAllCaptured);
    saved_file = testing::read_file(rig.dialog_file());

    // The player drags the game window; the next poll pass follows it, in memory only.
    world.move_window(game.window(), {moved.left, moved.top, moved.right, moved.bottom});
    clock.advance(0.5);
    rig.flows.check_capture_window();
    EXPECT_EQ(s.target->rect(), moved);
    EXPECT_EQ(s.dialog_target, (CalibrationBinding{game.identity(), moved}));
    EXPECT_EQ(rig.indicators.badge_texts(), kAllCaptured);
    EXPECT_EQ(testing::read_file(rig.dialog_file()), saved_file);
    followed = s;
  }

  // A restart with the same settings folder: nothing is captured until the permit is, at the
  // window's new place; then the saved captures come back moved there.
  SetupRig rig(world, clock);
  testing::write_file(rig.dialog_file(), saved_file);
  const WindowIdentity front = *rig.desktop.foreground();
  rig.flows.state.target = Target(front, followed.target->point(), rig.desktop.rect(front.handle));
  rig.flows.restore_dialog_captures();

  const SetupState& s = rig.flows.state;
  EXPECT_EQ(s.dialog_cal, followed.dialog_cal);
  EXPECT_EQ(s.retry_cal, followed.retry_cal);
  EXPECT_EQ(s.dialog_target, (CalibrationBinding{game.identity(), moved}));
  EXPECT_EQ(s.retry_target, (CalibrationBinding{game.identity(), moved}));
  EXPECT_EQ(rig.indicators.badge_texts(), kAllCaptured);
  // Detection stored the field and OK points too, so mouse mode has everything it needs.
  rig.confirm_enter.value = false;
  rig.flows.change_confirmation_mode();
  EXPECT_EQ(rig.indicators.badge_texts(),
            (std::vector<std::string>{"Permit: Captured", "Store name: Captured (3/3)",
                                      "Retry popup: Captured (2/2)"}));
}

TEST(WholeSetup, ArmedActionsCaptureDetectStartAndReopenOnTheGame) {
  sim::World world;
  testing::FakeClock clock;
  SimGame game(world, clock);
  SetupRig rig(world, clock);
  rig.session.stop_keys = rig.run.stop_keys;
  const auto after_countdown = [&](const char* action, int seconds = 5) {
    rig.flows.arm(action, seconds);
    rig.timers.advance(seconds * 1000);
    EXPECT_FALSE(rig.flows.countdown_armed());
  };

  // The permit, under the cursor at the end of its countdown.
  world.set_cursor({game.permit().x, game.permit().y});
  after_countdown("capture");
  EXPECT_EQ(rig.flows.state.target, game.target());
  EXPECT_EQ(rig.hint.value, "Permit slot (" + std::to_string(game.permit().x) + ", " +
                                std::to_string(game.permit().y) +
                                ") captured. Focus game; Ctrl+Alt+S starts.");

  // Both dialogs, detected while the game shows them.
  game.permit_answers = {PermitAnswer::kNameDialog};
  game.name_answers = {NameAnswer::kFailurePopup};
  double_click_permit(rig, game, clock);
  ASSERT_TRUE(game.name_dialog_open());
  after_countdown("detect");
  rig.desktop.press_enter(game.identity(), [] { return true; });
  clock.advance(0.4);
  game.update();
  ASSERT_TRUE(game.popup_open());
  after_countdown("detect");
  rig.desktop.click(*rig.flows.state.retry_cal.ok, game.identity());
  clock.advance(0.1);
  game.update();
  ASSERT_FALSE(game.popup_open());
  EXPECT_EQ(rig.indicators.badge_texts(), kAllCaptured);
  EXPECT_EQ(rig.run.diagnostics.size(), 3u);  // three captures reported as successes
  for (const auto& d : rig.run.diagnostics) EXPECT_EQ(d.event, "capture_success");

  // Start after 5 s: the run keeps trying through a failure popup until the store opens.
  rig.auto_enabled.value = true;
  rig.retry_enabled.value = true;
  rig.until_success.value = true;
  game.permit_answers = {PermitAnswer::kFailurePopup, PermitAnswer::kNameDialog};
  game.name_answers = {NameAnswer::kStoreOpens};
  rig.take_calls();
  after_countdown("start");
  ClickSession& session = rig.session;
  ASSERT_TRUE(session.active) << rig.hint.value;
  EXPECT_TRUE(session.auto_name && session.auto_retry);
  EXPECT_EQ(rig.take_calls(),
            (std::vector<std::string>{"stop", "run_block", "breaks", "save", "run_block", "breaks",
                                      "heartbeat", "record:start"}));
  testing::RunHarness run(session, clock);
  run.before_tick = [&] { game.update(); };
  EXPECT_TRUE(run.run_for(20));
  EXPECT_EQ(session.reason, "Own-store window detected after submitting the name.");
  EXPECT_EQ(game.popups_dismissed, 2);  // the setup's one and the run's one
  // The first name is the setup's Enter on the empty dialog.
  EXPECT_EQ(game.submitted, (std::vector<std::string>{"", "Varn Store"}));
  ASSERT_TRUE(game.store_open());

  // Fast Close & reopen with the store showing: at once, then the poll loop closes and reopens.
  game.permit_answers = {PermitAnswer::kNameDialog};
  rig.flows.arm("reopen", 0);
  ASSERT_TRUE(session.active) << rig.hint.value;
  EXPECT_EQ(rig.timers.pending(), 0u);
  EXPECT_EQ(rig.hint.value,
            "Closing your store once, then reopening with your saved name. Stop remains "
            "available.");
  EXPECT_TRUE(run.run_for(20));
  EXPECT_EQ(game.close_store_clicks, 1);
  EXPECT_EQ(game.submitted, (std::vector<std::string>{"", "Varn Store", "Varn Store"}));
  EXPECT_TRUE(game.store_open());

  std::vector<std::string> events;
  for (const Json& record : rig.records()) events.push_back(record.at("event"));
  EXPECT_EQ(events, (std::vector<std::string>{"start", "stop", "close_reopen_start", "stop"}));
}

}  // namespace
}  // namespace varn::ui
