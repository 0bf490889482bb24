#include "core/geometry.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace varn {
namespace {

TEST(WindowRect, SizesOfAnyReportedRectangleAreExact) {
  // The system may report any ints; their differences need more than an int.
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  const WindowRect whole{kMin, kMin, kMax, kMax};
  EXPECT_EQ(whole.width(), std::int64_t{4294967295});
  EXPECT_EQ(whole.height(), std::int64_t{4294967295});
  const WindowRect inverted{kMax, 10, kMin, 0};
  EXPECT_EQ(inverted.width(), -std::int64_t{4294967295});
  EXPECT_EQ(inverted.height(), -10);
  EXPECT_EQ((WindowRect{100, 50, 900, 650}.width()), 800);
}

}  // namespace
}  // namespace varn
