// Run starts on the real click session over the simulated game: the three kinds of run, which
// handlers each switch combination attaches, the break settings a run takes, the journal's
// "start" record, and the relisting run's failures, which always stop the session.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "settings/break_config.h"
#include "support/automations/relist_game.h"
#include "support/fake_clock.h"
#include "support/session/run_harness.h"
#include "support/session/sim_game.h"
#include "support/temp_dir.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using reference::ShopDialog;
using test::breaks_on;
using test::FakeRunControl;
using test::SetupRig;
using testing::RelistGame;
using testing::RunHarness;
using testing::SimGame;
using Calls = std::vector<std::string>;

constexpr const char* kRelistingFailed = "Relisting setup failed. No listing confirmed.";

class RunStartTest : public ::testing::Test {
 protected:
  RunStartTest() {
    test::capture_dialogs(rig.flows.state, game.target(),
                          game.calibrate(ShopDialog::kName, rig.desktop),
                          game.calibrate(ShopDialog::kRetry, rig.desktop));
    rig.run.breaks = breaks_on();
    world.clear_input_log();
  }

  // The last journal record, its text as written.
  std::string last_record_text() const {
    const std::string text = testing::read_file(rig.dir / "Varnlo Run Log.jsonl");
    const std::size_t end = text.rfind("\r\n");
    const std::size_t begin = text.rfind("\r\n", end - 1);
    return text.substr(begin == std::string::npos ? 0 : begin + 2, end - begin - 2);
  }

  sim::World world;
  testing::FakeClock clock;
  SimGame game{world, clock};
  SetupRig rig{world, clock};
};

TEST_F(RunStartTest, ThePermitRunsHandlersFollowTheThreeSwitches) {
  struct Case {
    bool auto_name, keep_trying, retry;
    const char* refusal;  // nullptr: the run starts
    bool name;            // a name handler is attached
    bool retry_handler;
  };
  const std::vector<Case> cases{
      {false, false, false, nullptr, false, false},
      {true, false, false, nullptr, true, false},
      {false, false, true, nullptr, false, true},
      {true, false, true, nullptr, true, true},
      {false, true, true, nullptr, true, true},  // detects the dialog only
      {true, true, true, nullptr, true, true},
      {false, true, false, "Enable calibrated Retry popup before Keep trying.", false, false},
      {true, true, false, "Enable calibrated Retry popup before Keep trying.", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "auto " << c.auto_name << ", keep " << c.keep_trying << ", retry " << c.retry);
    rig.session.stop();
    rig.run = FakeRunControl{};
    rig.run.breaks = breaks_on();
    rig.auto_enabled.value = c.auto_name;
    rig.until_success.value = c.keep_trying;
    rig.retry_enabled.value = c.retry;
    rig.flows.start();
    ClickSession& s = rig.session;
    if (c.refusal) {
      EXPECT_FALSE(s.active);
      EXPECT_EQ(rig.hint.value, c.refusal);
      EXPECT_EQ(rig.run.diagnostics,
                (std::vector<FakeRunControl::Diagnostic>{{"start_error", "start", c.refusal}}));
      continue;
    }
    EXPECT_TRUE(s.active);
    EXPECT_EQ(rig.hint.value, "Clicking. Stop when shop setup opens.");
    EXPECT_EQ(s.until_success, c.keep_trying);
    ASSERT_EQ(s.auto_name != nullptr, c.name);
    if (c.name) {
      EXPECT_EQ(s.auto_name->submit, c.auto_name);
    }
    ASSERT_EQ(s.auto_retry != nullptr, c.retry_handler);
    if (c.retry_handler) {
      EXPECT_EQ(s.auto_retry->unlimited, c.keep_trying);
    }
    EXPECT_EQ(s.break_config, breaks_on());
    EXPECT_EQ(s.click_limit, std::nullopt);
    EXPECT_EQ(rig.take_calls(), (Calls{"run_block", "breaks", "heartbeat", "record:start"}));
  }
}

TEST_F(RunStartTest, TheJournalRecordsTheStartWithSecondsAsARealAndEveryBreakField) {
  rig.seconds.value = "20";
  rig.flows.start();
  const std::vector<Json> records = rig.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (Json{{"time", "2026-12-27 01:00:00+0000"},
                              {"event", "start"},
                              {"until_success", false},
                              {"seconds", 20.0},
                              {"breaks", break_config_json(breaks_on())}}));
  EXPECT_NE(last_record_text().find("\"seconds\": 20.0, \"breaks\": {\"enabled\": true, "
                                    "\"click_min\": 40, \"click_max\": 60, \"seconds_min\": 2, "
                                    "\"seconds_max\": 3, \"slow_enabled\": true, "
                                    "\"slow_rate\": 1, \"vary_enabled\": false, \"rate_min\": 3, "
                                    "\"rate_max\": 10, \"rate_interval\": 3}"),
            std::string::npos)
      << last_record_text();
}

TEST_F(RunStartTest, ATestSendsOnePairWithoutHandlersOrBreaks) {
  rig.auto_enabled.value = true;
  rig.until_success.value = true;
  rig.retry_enabled.value = true;
  rig.flows.state.dialog_cal = {};
  rig.flows.state.retry_cal = {};
  rig.run.breaks_refusal = "Use whole numbers for break counts/durations and numbers for speeds.";
  rig.flows.start(RunKind::kTest);
  ClickSession& s = rig.session;
  ASSERT_TRUE(s.active) << rig.hint.value;
  EXPECT_FALSE(s.auto_name);
  EXPECT_FALSE(s.auto_retry);
  EXPECT_FALSE(s.until_success);
  EXPECT_EQ(s.break_config, BreakConfig{});
  EXPECT_EQ(s.click_limit, 2);
  EXPECT_EQ(rig.take_calls(), (Calls{"run_block", "heartbeat", "record:start"}));
  EXPECT_EQ(rig.records().back().at("breaks"), break_config_json(BreakConfig{}));

  RunHarness run(s, clock);
  run.before_tick = [&] { game.update(); };
  EXPECT_TRUE(run.run_for(5));
  EXPECT_EQ(game.permit_clicks.size(), 2u);
  EXPECT_EQ(game.double_clicks, 1);
}

TEST_F(RunStartTest, RefusalsComeInTheirOrderAndLeaveTheSessionInactive) {
  struct Case {
    std::function<void()> change;
    const char* hint;
    Calls calls;
  };
  const std::vector<Case> cases{
      {[&] { rig.run.block_reason = "Finish updating and restart before running."; },
       "Finish updating and restart before running.",
       {"run_block", "diagnostic:start_error"}},
      {[&] {
         rig.flows.state.target.reset();
         rig.flows.state.dialog_target.reset();
       },
       "Capture the shop permit position first.",
       {"run_block", "breaks", "diagnostic:start_error"}},
      {[&] {
         rig.run.breaks_refusal =
             "Break length must be 1–3,600 seconds, with minimum no "
             "greater than maximum.";
       },
       "Break length must be 1–3,600 seconds, with minimum no greater than maximum.",
       {"run_block", "breaks", "diagnostic:start_error"}},
      {[&] {
         rig.auto_enabled.value = true;
         rig.store_name.value = "";
       },
       "Enter a store name with 1–40 visible characters.",
       {"run_block", "diagnostic:start_error"}},
      {[&] { rig.rate.value = "25"; },
       "Use 1–20 double-click attempts per second.",
       {"run_block", "breaks", "diagnostic:start_error"}},
      {[&] { world.set_foreground({}); },
       "Focus the captured game window.",
       {"run_block", "breaks", "diagnostic:start_error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    rig.run = FakeRunControl{};
    rig.run.breaks = breaks_on();
    c.change();
    rig.flows.start();
    EXPECT_FALSE(rig.session.active);
    EXPECT_EQ(rig.hint.value, c.hint);
    EXPECT_EQ(rig.take_calls(), c.calls);
    EXPECT_TRUE(rig.records().empty());
    // Back to the ready state.
    rig.flows.state.target = game.target();
    rig.flows.state.dialog_target = CalibrationBinding{game.identity(), game.rect()};
    rig.auto_enabled.value = false;
    rig.store_name.value = "Varn Store";
    rig.rate.value = "3";
    world.set_foreground(game.window());
  }
}

class RelistingStartTest : public RunStartTest {
 protected:
  RelistingStartTest() {
    rig.auto_enabled.value = true;
    rig.retry_enabled.value = true;
    rig.flows.state.loop_config = store.capture_settings(rig.desktop, "5", "250", true);
    rig.loop_quantity.value = "5";
    rig.loop_price.value = "250";
    store.set_tab(RelistGame::Tab::kCash);
    world.clear_input_log();
  }
  RelistGame store{game, world, clock};
};

TEST_F(RelistingStartTest, ARelistingRunKeepsTryingWithBothHandlersTheWorkerAndNoBreaks) {
  rig.flows.start(RunKind::kRelisting);
  ClickSession& s = rig.session;
  ASSERT_TRUE(s.active) << rig.hint.value;
  EXPECT_TRUE(s.until_success);
  ASSERT_TRUE(s.auto_name);
  EXPECT_TRUE(s.auto_name->submit);
  ASSERT_TRUE(s.auto_retry);
  // The retry limit follows the keep-trying switch, which is off, even though the run keeps trying.
  EXPECT_FALSE(s.auto_retry->unlimited);
  ASSERT_TRUE(s.loop);
  EXPECT_EQ(s.loop->stage, "capture");
  EXPECT_EQ(s.break_config, BreakConfig{});
  EXPECT_EQ(rig.take_calls(), (Calls{"run_block", "heartbeat", "record:start"}));
  EXPECT_EQ(rig.records().back().at("until_success"), true);
}

TEST_F(RelistingStartTest, ARefusedCheckSetsTheFailedReasonWithoutAStopRecord) {
  rig.loop_quantity.value = "6";
  rig.flows.start(RunKind::kRelisting);
  EXPECT_FALSE(rig.session.active);
  EXPECT_EQ(rig.session.reason, kRelistingFailed);
  EXPECT_EQ(rig.hint.value, "Capture TO SELL with the same quantity and price before starting.");
  EXPECT_EQ(rig.run.diagnostics.back(),
            (FakeRunControl::Diagnostic{
                "start_error", "start",
                "Capture TO SELL with the same quantity and price before starting."}));
  EXPECT_TRUE(rig.records().empty());
}

TEST_F(RelistingStartTest, AWorkerThatRefusesAfterTheStartStopsTheRun) {
  store.set_tab(RelistGame::Tab::kEtc);
  rig.flows.start(RunKind::kRelisting);
  EXPECT_FALSE(rig.session.active);
  EXPECT_EQ(rig.hint.value, "Select the captured Cash tab before starting the loop.");
  const std::vector<Json> records = rig.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("event"), "stop");
  EXPECT_EQ(records[0].at("reason"), kRelistingFailed);
  EXPECT_TRUE(world.input_log().empty());
}

}  // namespace
}  // namespace varn::ui
