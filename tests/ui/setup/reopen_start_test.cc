// The close-and-reopen start on the real click session over the simulated game with the player's
// store painted: what the run is given whatever the switches say, the store points in screen
// pixels, the journal record, the whole close and reopen, and the refusals in their order, the
// window check coming before any screen capture and the frame's size rule at its edges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automations/close_reopen.h"
#include "recognition/owner_store.h"
#include "support/fake_clock.h"
#include "support/session/run_harness.h"
#include "support/session/sim_game.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using reference::ShopDialog;
using test::breaks_on;
using test::FakeRunControl;
using test::SetupRig;
using testing::PermitAnswer;
using testing::RunHarness;
using testing::SimGame;
using Calls = std::vector<std::string>;

constexpr const char* kNoStore =
    "No unique owner store found. Keep your own store window visible with Close Store and Sold "
    "Items.";

class ReopenStartTest : public ::testing::Test {
 protected:
  ReopenStartTest() {
    test::capture_dialogs(rig.flows.state, game.target(),
                          game.calibrate(ShopDialog::kName, rig.desktop),
                          game.calibrate(ShopDialog::kRetry, rig.desktop));
    rig.run.breaks = breaks_on();
    rig.session.stop_keys = rig.run.stop_keys;
    game.show_store();
    world.clear_input_log();
  }

  sim::World world;
  testing::FakeClock clock;
  SimGame game{world, clock};
  SetupRig rig{world, clock};
};

TEST_F(ReopenStartTest, TheRunAlwaysKeepsTryingNamesTheStoreAndTakesNoBreaks) {
  // Every dialog switch off: the run still names the store and handles popups without a limit.
  const OwnerStoreMatch found = detect_owner_store(rig.desktop.frame(game.identity()));
  rig.flows.start_reopen();
  ClickSession& s = rig.session;
  ASSERT_TRUE(s.active) << rig.hint.value;
  EXPECT_EQ(rig.hint.value,
            "Closing your store once, then reopening with your saved name. Stop remains "
            "available.");
  EXPECT_TRUE(s.until_success);
  ASSERT_TRUE(s.auto_name);
  EXPECT_TRUE(s.auto_name->submit);
  EXPECT_EQ(s.auto_name->poll_interval, 0.01);
  ASSERT_TRUE(s.auto_retry);
  EXPECT_TRUE(s.auto_retry->unlimited);
  BreakConfig expected_breaks = breaks_on();
  expected_breaks.enabled = false;
  EXPECT_EQ(s.break_config, expected_breaks);
  EXPECT_EQ(s.click_limit, std::nullopt);
  const auto* worker = dynamic_cast<const CloseReopen*>(s.reopen.get());
  ASSERT_NE(worker, nullptr);
  const WindowRect r = game.rect();
  EXPECT_EQ(worker->owner.button, (Point{found.button.x + r.left, found.button.y + r.top}));
  EXPECT_EQ(worker->owner.sold, (Point{found.sold.x + r.left, found.sold.y + r.top}));
  EXPECT_TRUE(worker->use_enter);
  EXPECT_EQ(worker->stop_keys, rig.run.stop_keys);
  EXPECT_EQ(rig.take_calls(),
            (Calls{"run_block", "breaks", "heartbeat", "record:close_reopen_start"}));
  const std::vector<Json> records = rig.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0],
            (Json{{"time", "2026-12-27 01:00:00+0000"}, {"event", "close_reopen_start"}}));
  EXPECT_TRUE(world.input_log().empty());

  // The poll loop takes it from here: close once, then reopen with the saved name.
  game.permit_answers = {PermitAnswer::kNameDialog};
  RunHarness run(s, clock);
  run.before_tick = [&] { game.update(); };
  run.run_for(20);
  EXPECT_EQ(game.close_store_clicks, 1);
  EXPECT_EQ(game.close_confirmations, 1);
  EXPECT_EQ(game.submitted, std::vector<std::string>{"Varn Store"});
  EXPECT_TRUE(game.store_open());
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.reason, "Own-store window detected after submitting the name.");
}

TEST_F(ReopenStartTest, RefusalsAreShownWithAStartErrorAndNothingStarts) {
  struct Case {
    std::function<void()> change;
    const char* hint;
    bool screen_read;  // the whole window was captured before the refusal
  };
  const std::vector<Case> cases{
      {[&] { rig.run.block_reason = "Finish updating and restart before running."; },
       "Finish updating and restart before running.", false},
      {[&] { rig.flows.state.target.reset(); },
       "Capture the visible Cash permit before Close & reopen.", false},
      {[&] { rig.flows.state.dialog_target.reset(); },
       "Store name: capture the dialog for this game window first.", false},
      {[&] { rig.flows.state.retry_cal = {}; },
       "Retry popup: capture its message first. Mouse mode also needs the OK button.", false},
      {[&] {
         rig.run.breaks_refusal =
             "Use whole numbers for break counts/durations and numbers "
             "for speeds.";
       },
       "Use whole numbers for break counts/durations and numbers for speeds.", false},
      {[&] { world.set_foreground({}); }, "Focus the captured game window.", false},
      {[&] { rig.seconds.value = "0"; }, "Use a time limit of 1–120 seconds.", true},
      // Another window over the store (not over the permit): the capture shows no store.
      {[&] {
         const PanelBox w = game.store_layout().window;
         world.raise(
             world.create_window({.pid = 99,
                                  .title = u"Notes",
                                  .rect = {w.left, w.top, w.left + w.width, w.top + w.height}}));
       },
       kNoStore, true},
  };
  const SetupState ready = rig.flows.state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    rig.flows.state = ready;
    rig.seconds.value = "20";
    world.set_foreground(game.window());
    c.change();
    const std::size_t grabs = world.call_count("BitBlt");
    rig.flows.start_reopen();
    EXPECT_FALSE(rig.session.active);
    EXPECT_FALSE(rig.session.reopen);
    EXPECT_EQ(rig.hint.value, c.hint);
    EXPECT_EQ(rig.run.diagnostics,
              (std::vector<FakeRunControl::Diagnostic>{{"start_error", "reopen", c.hint}}));
    EXPECT_EQ(world.call_count("BitBlt") > grabs, c.screen_read);
    EXPECT_TRUE(rig.records().empty());
    rig.run = FakeRunControl{};
    rig.run.breaks = breaks_on();
  }
}

TEST(ReopenStartSizes, TheFrameRuleRefusesWindowsOutsideItsSizes) {
  struct Case {
    int width, height;
    const char* hint;
  };
  const char* kSize = "Unsupported game window size for dialog detection.";
  const std::vector<Case> cases{
      {99, 300, kSize},   {100, 300, kNoStore}, {4096, 300, kNoStore},
      {4097, 300, kSize}, {300, 99, kSize},     {300, 100, kNoStore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    sim::World world;
    testing::FakeClock clock;
    test::DialogScene scene(world, {0, 0, c.width, c.height});
    SetupRig rig(world, clock);
    SetupState& s = rig.flows.state;
    s.target = Target(scene.identity(), {50, 50}, scene.rect());
    s.dialog_cal.header = Point{20, 20};
    s.dialog_cal.sample = PatchSample(48, Rgb{1, 2, 3});
    s.dialog_target = CalibrationBinding{scene.identity(), scene.rect()};
    s.retry_cal = s.dialog_cal;
    s.retry_target = s.dialog_target;
    rig.flows.start_reopen();
    EXPECT_EQ(rig.hint.value, c.hint);
  }
}

}  // namespace
}  // namespace varn::ui
