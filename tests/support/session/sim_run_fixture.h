// A permit run on the simulated game: the world, the fake clock, SimGame, a real Desktop on the
// world's bindings, the click session and the harness that steps it, with both dialogs calibrated
// the way the player's captures do it and every stop and status change recorded.
//
//   class MyRunTest : public testing::SimRunFixture {};
//   TEST_F(MyRunTest, Succeeds) {
//     session.start(game.target(), 10, 60);
//     arm();
//     ASSERT_TRUE(run.run_for(10));
//   }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/click_session.h"
#include "support/fake_clock.h"
#include "support/session/run_harness.h"
#include "support/session/sim_game.h"

namespace varn::testing {

// Members are public: scenario tables and parameterised tests reach into them.
class SimRunFixture : public ::testing::Test {
 public:
  SimRunFixture()
      : game(world, clock),
        desktop(world.loader(), exit_hooks),
        session(desktop, clock.as_clock()),
        run(session, clock) {
    session.on_stop = [this](const std::string& reason) {
      stops.push_back(reason);
      stopped_at = clock.now();
    };
    run.before_tick = [this] { game.update(); };
    run.after_tick = [this] {
      if (reasons.empty() || reasons.back() != session.reason) reasons.push_back(session.reason);
      after_each_tick();
    };
    name_cal = game.calibrate(reference::ShopDialog::kName, desktop);
    retry_cal = game.calibrate(reference::ShopDialog::kRetry, desktop);
    world.clear_input_log();
  }

  // The handlers of a permit run, as the window arms them right after start; they take the
  // session's stop keys as they stand now.
  void arm(bool use_enter = false) {
    session.auto_name =
        std::make_unique<AutoName>(desktop, game.target(), name_cal, "Varn Store",
                                   session.stop_keys, clock.as_clock(), true, use_enter);
    session.auto_retry = std::make_unique<AutoRetry>(
        desktop, game.target(), retry_cal, session.stop_keys, clock.as_clock(), false, use_enter);
  }

  // Runs after every tick, once the status change is recorded.
  virtual void after_each_tick() {}

  sim::World world;
  FakeClock clock;
  SimGame game;
  ExitHooks exit_hooks;
  Desktop desktop;
  ClickSession session;
  RunHarness run;
  DialogCalibration name_cal;
  DialogCalibration retry_cal;
  std::vector<std::string> stops;
  double stopped_at = 0;
  std::vector<std::string> reasons;  // every change of the status line
};

}  // namespace varn::testing
