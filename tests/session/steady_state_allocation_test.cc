// Permit pairs run every few milliseconds for minutes: once a run is under way, sending pairs
// must not touch the heap. This binary counts global allocations while a test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "session/click_session.h"
#include "support/fake_clock.h"
#include "support/session/fake_desktop.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace varn {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::FakeDesktop;

TEST(SteadyStateAllocationTest, PairsAllocateNothingOnceRunning) {
  FakeClock clock;
  FakeDesktop desktop(clock);
  desktop.keep_log = false;
  ClickSession session(desktop, clock.as_clock());
  session.start(Target(FakeDesktop::kGame, {300, 400}, FakeDesktop::kGameRect), 20, 120);
  session.auto_retry = std::make_unique<AutoRetry>(desktop, *session.target, DialogCalibration{},
                                                   session.stop_keys, clock.as_clock());
  auto step = [&] {
    clock.set(std::max(clock.now(), session.next));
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

}  // namespace
}  // namespace varn
