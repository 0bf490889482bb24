// Permit pairs run every few milliseconds for minutes: once a run is under way, sending pairs
// must not touch the heap. This binary counts global allocations while a test asks it to.
#include <gtest/gtest.h>

#include "session/click_session.h"
#include "support/allocation_counter.h"
#include "support/desktop/still_desktop.h"
#include "support/fake_clock.h"

namespace varn {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::StillDesktop;
using ::varn::testing::allocation_counter::allocations;
using ::varn::testing::allocation_counter::counting;

// The desktop's own work (system calls, a simulated screen) is not what these tests measure.
constexpr WindowIdentity kGame = StillDesktop::kGame;
constexpr WindowRect kGameRect = StillDesktop::kGameRect;

TEST(SteadyStateAllocationTest, PairsAllocateNothingOnceRunning) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  session.start(Target(kGame, {300, 400}, kGameRect), 20, 120);
  session.auto_retry = std::make_unique<AutoRetry>(desktop, *session.target, DialogCalibration{},
                                                   session.stop_keys, clock.as_clock());
  auto step = [&] {
    clock.set(std::max(clock.now(), session.next_s));
    if (session.second) {
      session.permit_click();
    } else {
      session.begin_permit_pair();
    }
    session.sent_pair_rate();
  };
  for (int i = 0; i < 4; ++i) step();  // the status text grows to its final size

  allocations = 0;
  counting = true;
  for (int i = 0; i < 2000; ++i) step();  // past the 256 entries of pair_times
  counting = false;

  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(session.count, 2004);
  EXPECT_TRUE(session.active);
}

// The poll loop ticks every 1-5 ms for the whole run; a tick with nothing due, and a permit run
// stepped by tick() on a desktop that costs nothing, must not touch the heap.
TEST(SteadyStateAllocationTest, TicksAllocateNothingOnceRunning) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  const Target target(kGame, {300, 400}, kGameRect);
  session.start(target, 20, 120);
  session.until_success = true;
  auto poll = [&] {
    session.tick();
    clock.advance(session.poll_delay_ms() / 1000.0 + 1e-9);
  };
  for (int i = 0; i < 20; ++i) poll();

  allocations = 0;
  counting = true;
  for (int i = 0; i < 5000; ++i) poll();  // pairs, and the ticks between them
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_GT(session.count, 1000);

  // Both handlers armed, nothing due for anyone.
  DialogCalibration cal;
  cal.header = Point{400, 300};
  cal.sample = PatchSample(48, Rgb{1, 2, 3});
  session.auto_name =
      std::make_unique<AutoName>(desktop, target, cal, "Varn", session.stop_keys, clock.as_clock());
  session.auto_retry =
      std::make_unique<AutoRetry>(desktop, target, cal, session.stop_keys, clock.as_clock());
  session.second = false;
  session.next_s = clock.now() + 60;
  session.auto_name->next = clock.now() + 60;
  session.auto_retry->next = clock.now() + 60;
  const std::int64_t count = session.count;
  allocations = 0;
  counting = true;
  for (int i = 0; i < 1000; ++i) session.tick();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(session.count, count);
  EXPECT_TRUE(session.active);
}

}  // namespace
}  // namespace varn
