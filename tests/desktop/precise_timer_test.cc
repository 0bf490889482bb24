// PreciseTimer and Desktop::set_precise_timing, on the simulated desktop's winmm.
#include "desktop/precise_timer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/error.h"
#include "platform/sim/world.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

struct TimerWorld {
  sim::World world;
  ExitHooks hooks;
  PreciseTimer timer{nullptr, &world.loader(), hooks};

  std::size_t begins() const { return world.call_count("timeBeginPeriod"); }
  std::size_t ends() const { return world.call_count("timeEndPeriod"); }
};

TEST(PreciseTimer, StartsUnloadedAndHoldsOneRequestAtATime) {
  TimerWorld t;
  EXPECT_FALSE(t.timer.api());
  EXPECT_FALSE(t.timer.active());
  EXPECT_FALSE(t.timer.cleanup_registered());
  EXPECT_EQ(t.world.load_count("winmm"), 0);

  EXPECT_TRUE(t.timer.acquire());
  EXPECT_TRUE(t.timer.acquire());
  EXPECT_EQ(t.begins(), 1u);
  EXPECT_EQ(t.world.calls("timeBeginPeriod").at(0).args, (std::vector<std::int64_t>{1}));
  EXPECT_EQ(t.world.timer_requests(1), 1);
  EXPECT_EQ(t.world.load_count("winmm"), 1);
}

TEST(PreciseTimer, ReleaseWithoutARequestCallsAndLoadsNothing) {
  TimerWorld t;
  EXPECT_TRUE(t.timer.release());
  EXPECT_EQ(t.world.calls().size(), 0u);
  EXPECT_EQ(t.world.load_count("winmm"), 0);
}

TEST(PreciseTimer, RegistersTheExitReleaseOnceOnly) {
  TimerWorld t;
  EXPECT_TRUE(t.timer.acquire());
  EXPECT_TRUE(t.timer.release());
  EXPECT_TRUE(t.timer.acquire());
  EXPECT_EQ(t.begins(), 2u);
  EXPECT_EQ(t.ends(), 1u);
  EXPECT_EQ(t.hooks.size(), 1u);
  EXPECT_TRUE(t.timer.cleanup_registered());
}

TEST(PreciseTimer, TheExitHookGivesBackAHeldRequestOnce) {
  TimerWorld t;
  ASSERT_TRUE(t.timer.acquire());
  t.hooks.run();
  EXPECT_FALSE(t.timer.active());
  EXPECT_EQ(t.world.timer_requests(1), 0);
  t.hooks.run();
  EXPECT_EQ(t.ends(), 1u);

  // Nothing to give back when the last run already did.
  TimerWorld idle;
  ASSERT_TRUE(idle.timer.acquire());
  ASSERT_TRUE(idle.timer.release());
  idle.hooks.run();
  EXPECT_EQ(idle.ends(), 1u);
}

TEST(PreciseTimer, ADestroyedTimerLeavesNoHookAndNoRequest) {
  sim::World world;
  ExitHooks hooks;
  {
    PreciseTimer timer(nullptr, &world.loader(), hooks);
    ASSERT_TRUE(timer.acquire());
    EXPECT_EQ(hooks.size(), 1u);
  }
  EXPECT_EQ(hooks.size(), 0u);
  EXPECT_EQ(world.timer_requests(1), 0);
  hooks.run();  // would reach the destroyed timer if its hook were left behind
  EXPECT_EQ(world.call_count("timeEndPeriod"), 1u);
}

TEST(PreciseTimer, ARefusedAcquireHoldsAndRegistersNothing) {
  TimerWorld t;
  t.world.fail("timeBeginPeriod", {.result = 97});
  EXPECT_FALSE(t.timer.acquire());
  EXPECT_FALSE(t.timer.active());
  EXPECT_FALSE(t.timer.cleanup_registered());
  EXPECT_EQ(t.hooks.size(), 0u);
  EXPECT_TRUE(t.timer.acquire());  // the next acquire tries again
}

TEST(PreciseTimer, AMissingLibraryOrFunctionIsFalseAndTriedAgain) {
  TimerWorld t;
  t.world.fail_load("winmm");
  EXPECT_FALSE(t.timer.acquire());
  EXPECT_FALSE(t.timer.api());
  EXPECT_TRUE(t.timer.acquire());
  EXPECT_EQ(t.world.load_count("winmm"), 1);

  TimerWorld missing;
  missing.world.remove_function("winmm", "timeEndPeriod");
  EXPECT_FALSE(missing.timer.acquire());
  EXPECT_EQ(missing.begins(), 0u);  // no function of a half-bound library is ever called
  missing.world.restore_function("winmm", "timeEndPeriod");
  EXPECT_TRUE(missing.timer.acquire());
}

TEST(PreciseTimer, ARefusedReleaseKeepsTheRequestForTheNextRelease) {
  TimerWorld t;
  ASSERT_TRUE(t.timer.acquire());
  t.world.fail("timeEndPeriod", {.result = 97});
  EXPECT_FALSE(t.timer.release());
  EXPECT_TRUE(t.timer.active());
  EXPECT_TRUE(t.timer.release());
  EXPECT_EQ(t.ends(), 2u);
  EXPECT_EQ(t.world.timer_requests(1), 0);
}

TEST(PreciseTimer, AbsorbsOsErrorsOfTheCallsAndPassesOthersOn) {
  TimerWorld t;
  const sim::HookId os =
      t.world.before("timeBeginPeriod", [](const sim::Call&) { throw OsError("winmm is gone."); });
  EXPECT_FALSE(t.timer.acquire());
  t.world.remove_hook(os);
  ASSERT_TRUE(t.timer.acquire());
  const sim::HookId end =
      t.world.before("timeEndPeriod", [](const sim::Call&) { throw OsError("winmm is gone."); });
  EXPECT_FALSE(t.timer.release());
  EXPECT_TRUE(t.timer.active());
  t.world.remove_hook(end);
  t.world.before("timeEndPeriod", [](const sim::Call&) { throw std::logic_error("bug"); });
  EXPECT_THROW(t.timer.release(), std::logic_error);
}

TEST(PreciseTimer, UsesAReadyBindingWithoutLoading) {
  sim::World world;
  ExitHooks hooks;
  PreciseTimer timer(world.bindings().winmm, nullptr, hooks);
  EXPECT_TRUE(timer.acquire());
  EXPECT_EQ(world.load_count("winmm"), 0);
  EXPECT_TRUE(timer.release());
}

TEST(DesktopSetPreciseTiming, AnswersExactlyWhatTheTimerAnswers) {
  testing::SimDesktop sim;
  sim.world.fail("timeBeginPeriod", {.result = 97});
  EXPECT_FALSE(sim.desktop.set_precise_timing(true));
  EXPECT_TRUE(sim.desktop.set_precise_timing(true));
  EXPECT_TRUE(sim.desktop.precise_timer().active());
  sim.world.fail("timeEndPeriod", {.result = 97});
  EXPECT_FALSE(sim.desktop.set_precise_timing(false));
  EXPECT_TRUE(sim.desktop.set_precise_timing(false));
  EXPECT_FALSE(sim.desktop.precise_timer().active());
  EXPECT_EQ(sim.exit_hooks.size(), 1u);
}

}  // namespace
}  // namespace varn
