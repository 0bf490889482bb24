#include "core/local_time.h"

#include <ctime>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace varn {
namespace {

TEST(LocalTime, UtcFieldsOfAKnownMoment) {
  const std::optional<std::tm> t = utc_tm(1714565002);  // 2024-05-01 12:03:22 UTC
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tm_year, 124);
  EXPECT_EQ(t->tm_mon, 4);
  EXPECT_EQ(t->tm_mday, 1);
  EXPECT_EQ(t->tm_hour, 12);
  EXPECT_EQ(t->tm_min, 3);
  EXPECT_EQ(t->tm_sec, 22);
}

// Another part of the process calling the C library's localtime, which fills one shared buffer,
// must not change a result of ours, nor ours one of its.
TEST(LocalTime, ResultsAreOwnedByTheCaller) {
  constexpr std::time_t kOurs = 1714565002;   // 2024
  constexpr std::time_t kTheirs = 631152000;  // 1990
  int wrong_ours = 0;
  int wrong_theirs = 0;
  // The C library reads the time zone once, on the first conversion, under a lock of its own that
  // ThreadSanitizer cannot see; reading it here, before the other thread exists, keeps that
  // one-time set-up out of the race this test is about (the result buffers).
  ASSERT_TRUE(local_tm(kOurs));
  ASSERT_NE(std::localtime(&kTheirs), nullptr);
  std::thread other([&] {
    for (int i = 0; i < 20000; ++i) {
      const std::tm* t = std::localtime(&kTheirs);
      if (t == nullptr || t->tm_year < 89 || t->tm_year > 90) ++wrong_theirs;
    }
  });
  for (int i = 0; i < 20000; ++i) {
    const std::optional<std::tm> local = local_tm(kOurs);
    const std::optional<std::tm> utc = utc_tm(kOurs);
    if (!local || local->tm_year != 124 || !utc || utc->tm_year != 124) ++wrong_ours;
  }
  other.join();
  EXPECT_EQ(wrong_ours, 0);
  EXPECT_EQ(wrong_theirs, 0);
}

}  // namespace
}  // namespace varn
