#include "core/rounding.h"

#include <cmath>

#include <gtest/gtest.h>

namespace varn {
namespace {

TEST(RoundEven, TiesGoToTheEvenNeighbour) {
  struct Case {
    double in, out;
  };
  for (const Case c : {Case{16.5, 16},
                       {17.5, 18},
                       {-2.5, -2},
                       {0.5, 0},
                       {1.5, 2},
                       {2.4999, 2},
                       {-0.5, -0.0},
                       {7.0, 7}}) {
    EXPECT_EQ(round_even(c.in), c.out) << c.in;
  }
}

TEST(RoundTo, RoundsTheExactDecimalValueTiesToEven) {
  struct Case {
    double in;
    int digits;
    double out;
  };
  // 2.675 is stored as 2.67499999..., so it rounds down; 0.125 is an exact tie and goes even.
  for (const Case c : {Case{2.675, 2, 2.67},
                       {0.125, 2, 0.12},
                       {0.375, 2, 0.38},
                       {1.23456, 3, 1.235},
                       {-1.005, 2, -1.0},
                       {12.5, 0, 12.0},
                       {1e300, 2, 1e300},
                       {0.1 + 0.2, 1, 0.3}}) {
    EXPECT_EQ(round_to(c.in, c.digits), c.out) << c.in << " to " << c.digits;
  }
  EXPECT_TRUE(std::isnan(round_to(NAN, 2)));
}

}  // namespace
}  // namespace varn
