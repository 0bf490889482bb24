// The window's reaction to an error that escaped a callback, invoked the way the callback-error
// chain calls it: after a throwing timer callback was recorded, with an error of the hook itself
// ignored by the chain. The run ends with the application-error reason and every held input
// released, an armed countdown is cancelled, and the status card says what happened.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/session/sim_game.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::SetupRig;
using testing::SimGame;

constexpr int kZ = 90;

class ApplicationErrorTest : public ::testing::Test {
 protected:
  // What the callback-error chain does with an error escaping `callback`: records it, calls the
  // window's hook (ignoring an ordinary error of the hook), then hands the error on.
  void run_callback(const std::function<void()>& callback) {
    try {
      callback();
    } catch (const std::exception& e) {
      recorded.push_back(e.what());
      try {
        rig.flows.health_ui_error();
      } catch (const std::exception& hook_error) {
        hook_errors.push_back(hook_error.what());
      }
    }
  }
  // A timer callback of the window that throws.
  void schedule_failing_callback(int delay_ms) {
    rig.timers.after(delay_ms,
                     [this] { run_callback([] { throw std::runtime_error("callback failed"); }); });
  }

  sim::World world;
  testing::FakeClock clock;
  SimGame game{world, clock};
  SetupRig rig{world, clock};
  std::vector<std::string> recorded;
  std::vector<std::string> hook_errors;
};

TEST_F(ApplicationErrorTest, AnErrorDuringACountdownCancelsItAndReleasesHeldKeys) {
  // A pickup run holds Z and the precise timer period.
  rig.session.start_pickup(game.target(), 10);
  rig.session.tick();
  ASSERT_EQ(world.keys_held_by_input(), std::vector<int>{kZ});
  ASSERT_EQ(world.timer_requests(1), 1);
  // A countdown is armed meanwhile (the arming's stop is bypassed: both must end here).
  rig.flows.countdown(SetupAction::kDetect, 5);
  schedule_failing_callback(1500);
  rig.timers.advance(2000);

  EXPECT_EQ(recorded, std::vector<std::string>{"callback failed"});
  EXPECT_TRUE(hook_errors.empty());
  EXPECT_FALSE(rig.flows.countdown_armed());
  EXPECT_EQ(rig.timers.pending(), 0u);
  EXPECT_EQ(rig.hint.value, kApplicationErrorHint);
  EXPECT_FALSE(rig.session.active);
  EXPECT_TRUE(world.keys_held_by_input().empty());
  EXPECT_EQ(world.timer_requests(1), 0);
  const std::vector<Json> records = rig.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("event"), "stop");
  EXPECT_EQ(records[0].at("reason"), "Application error: stopped.");
  EXPECT_EQ(rig.session.reason, "Application error: stopped.");

  rig.timers.advance(10000);  // the cancelled countdown never fires
  EXPECT_EQ(rig.hint.value, kApplicationErrorHint);
}

TEST_F(ApplicationErrorTest, AFailingStopStillEndsEverythingAndIsRaisedAgain) {
  rig.session.start_pickup(game.target(), 10);
  rig.session.tick();
  rig.flows.countdown(SetupAction::kCapture, 5);
  rig.run.stop_fails = true;
  schedule_failing_callback(100);
  rig.timers.advance(100);
  EXPECT_EQ(hook_errors, std::vector<std::string>{"the stop failed"});
  EXPECT_FALSE(rig.session.active);
  EXPECT_FALSE(rig.flows.countdown_armed());
  EXPECT_TRUE(world.keys_held_by_input().empty());
  EXPECT_EQ(rig.hint.value, kApplicationErrorHint);
}

TEST_F(ApplicationErrorTest, NothingRunningShowsTheSameTextAndLaterStartsWork) {
  for (int i = 0; i < 2; ++i) {
    schedule_failing_callback(10);
    rig.timers.advance(10);
    EXPECT_EQ(rig.hint.value, kApplicationErrorHint);
    EXPECT_EQ(rig.stops, i + 1);
  }
  EXPECT_TRUE(rig.records().empty());  // nothing ran, so no stop was recorded
  rig.flows.state.target = game.target();
  rig.flows.start(RunKind::kTest);
  EXPECT_TRUE(rig.session.active) << rig.hint.value;
}

}  // namespace
}  // namespace varn::ui
