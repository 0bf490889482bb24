#include "update/transfer_floor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>

namespace varn {
namespace {

using std::chrono::milliseconds;

const TransferFloor::TimePoint kStart{std::chrono::hours(1)};

struct Arrivals {
  long first_ms;
  long period_ms;  // 0: once
  std::size_t count;
};

// Walks a transfer of 1024 bytes per 60 s in steps of 100 ms for ten minutes: at a step where
// bytes arrive they are recorded, at any other the floor is asked. Gives the first step at which
// the floor was starved, in milliseconds from the start, or -1.
long first_starved(const Arrivals& arrivals) {
  TransferFloor floor(1024, std::chrono::seconds(60), kStart);
  for (long t = 0; t <= 600000; t += 100) {
    const bool due = t >= arrivals.first_ms &&
                     (arrivals.period_ms == 0 ? t == arrivals.first_ms
                                              : (t - arrivals.first_ms) % arrivals.period_ms == 0);
    const auto now = kStart + milliseconds(t);
    const bool ok = due ? floor.moved(arrivals.count, now) : !floor.starved(now);
    if (!ok) return t;
  }
  return -1;
}

TEST(TransferFloor, EveryStretchOfTheWindowMustCarryTheFloor) {
  const struct {
    const char* what;
    Arrivals arrivals;
    long starved_at_ms;
  } cases[] = {
      {"nothing ever arrives", {0, 0, 0}, 60000},
      {"one byte every five seconds", {0, 5000, 1}, 60000},
      {"just short of the floor at the start", {0, 0, 1023}, 60000},
      {"the floor once, a second in", {1000, 0, 1024}, 61000},
      // 1024 / 60 is 17.07 bytes a second: 17 a second falls short, 18 a second never does.
      {"17 bytes a second", {0, 1000, 17}, 60000},
      {"18 bytes a second", {0, 1000, 18}, -1},
      // Bursts: an average over the whole transfer, or over a few seconds, would pass the first.
      {"1000 bytes every 59 s", {0, 59000, 1000}, 60000},
      {"2000 bytes every 50 s", {0, 50000, 2000}, -1},
      {"the floor every 59.9 s", {0, 59900, 1024}, -1},
      {"the floor every 60 s", {0, 60000, 1024}, 60000},
  };
  for (const auto& c : cases) EXPECT_EQ(first_starved(c.arrivals), c.starved_at_ms) << c.what;
}

TEST(TransferFloor, StarvedOnceStaysStarved) {
  TransferFloor floor(1024, std::chrono::seconds(60), kStart);
  EXPECT_TRUE(floor.starved(kStart + std::chrono::seconds(60)));
  EXPECT_FALSE(floor.moved(1 << 20, kStart + std::chrono::seconds(61)));
  EXPECT_TRUE(floor.starved(kStart + std::chrono::seconds(62)));
}

TEST(TransferFloor, NoBytesOrNoWindowIsNoFloor) {
  for (const auto& [bytes, window] : {std::pair<std::size_t, long>{0, 60000}, {1024, 0}}) {
    TransferFloor floor(bytes, milliseconds(window), kStart);
    EXPECT_TRUE(floor.moved(0, kStart + std::chrono::hours(1)));
    EXPECT_FALSE(floor.starved(kStart + std::chrono::hours(2))) << bytes << " " << window;
  }
}

}  // namespace
}  // namespace varn
