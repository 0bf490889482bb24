// A relisting run on the simulated game: the world, the fake clock, SimGame with the relisting
// layer over it, a real Desktop on the world's bindings and a click session started on the game,
// with the relisting settings captured the way the player's setup captures them.
//
//   class MyTest : public RelistFixture {};
//   TEST_F(MyTest, Something) {
//     RelistLoop& loop = begun_loop();        // store in setup look, worker begun at "etc"
//     EXPECT_TRUE(step_until(loop, [&] { return loop.stage == RelistStage::kWatch; }, 3));
//   }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automations/relist_loop.h"
#include "core/error.h"
#include "core/json.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "session/click_session.h"
#include "support/automations/relist_game.h"
#include "support/fake_clock.h"
#include "support/session/sim_game.h"

namespace varn::testing {

// The sentence of whatever `fn` throws; "" when it returns.
template <typename Fn>
std::string relist_refusal(Fn&& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

class RelistFixture : public ::testing::Test {
 public:
  // The poll interval of a session whose worker is in charge, seconds.
  static constexpr double kPoll = 0.005;

  RelistFixture()
      : game(world, clock),
        store(game, world, clock),
        desktop(world.loader(), exit_hooks),
        session(desktop, clock.as_clock()) {
    session.on_stop = [this](const std::string& reason) { stops.push_back(reason); };
  }

  // The settings of the default run: quantity "5", price "250".
  Json settings(bool confirm = true) {
    return store.capture_settings(desktop, "5", "250", confirm);
  }

  // Starts the session on the game (no time pressure) and makes a worker from `config`.
  RelistLoop& make_loop(const Json& config) {
    session.start(game.target(), 10, 120);
    loop_ = std::make_unique<RelistLoop>(session, config);
    world.clear_input_log();
    return *loop_;
  }

  // A worker at the start of a cycle: the store in its setup look, begun.
  RelistLoop& begun_loop(bool confirm = true) {
    store.confirm_message = confirm;
    RelistLoop& loop = make_loop(settings(confirm));
    store.show_setup_store();
    loop.begin();
    return loop;
  }

  // One poll: the game catches up, the worker steps, the clock moves on. The worker's errors
  // pass on.
  bool step(RelistLoop& loop) {
    game.update();
    store.update();
    const bool done = loop.tick();
    clock.advance(kPoll);
    return done;
  }

  // Steps until `done` or `seconds` have passed; true when `done` answered true. A tick that
  // answers true ends the stepping too.
  bool step_until(RelistLoop& loop, const std::function<bool()>& done, double seconds) {
    const double until = clock.now() + seconds;
    while (clock.now() < until) {
      if (done()) return true;
      if (step(loop)) return done();
    }
    return done();
  }

  // Steps until a tick answers true (the worker hands the run back) or `seconds` pass.
  bool until_handed_back(RelistLoop& loop, double seconds) {
    const double until = clock.now() + seconds;
    while (clock.now() < until) {
      if (step(loop)) return true;
    }
    return false;
  }

  bool step_to(RelistLoop& loop, const std::string& stage, double seconds = 3) {
    return step_until(
        loop, [&] { return stage_text(loop.stage) == stage; }, seconds);
  }

  // Steps until the worker fails or `seconds` pass; the failure's sentence, or "".
  std::string fail_within(RelistLoop& loop, double seconds) {
    return relist_refusal([&] {
      const double until = clock.now() + seconds;
      while (clock.now() < until) step(loop);
    });
  }

  sim::World world;
  FakeClock clock;
  SimGame game;
  RelistGame store;
  ExitHooks exit_hooks;
  Desktop desktop;
  ClickSession session;
  std::vector<std::string> stops;

 private:
  std::unique_ptr<RelistLoop> loop_;
};

}  // namespace varn::testing
