#include "core/number_text.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/error.h"

namespace varn {
namespace {

TEST(NumberText, IntegersPrintBare) {
  EXPECT_EQ(int_text(3000), "3000");
  EXPECT_EQ(int_text(-7), "-7");
}

TEST(NumberText, RealsPrintShortestRoundTrip) {
  struct Case {
    double in;
    const char* out;
  };
  for (const Case c : {Case{6.0, "6.0"},
                       {0.5, "0.5"},
                       {1e16, "1e+16"},
                       {1e15, "1000000000000000.0"},
                       {0.1 + 0.2, "0.30000000000000004"},
                       {0.0001, "0.0001"},
                       {0.00001, "1e-05"},
                       {-2.5, "-2.5"},
                       {123.456, "123.456"},
                       {1.5e-300, "1.5e-300"},
                       {-0.0, "-0.0"},
                       {0.0, "0.0"},
                       {1.5e17, "1.5e+17"},
                       {-1e-7, "-1e-07"}}) {
    EXPECT_EQ(real_text(c.in), c.out);
  }
  EXPECT_EQ(real_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(real_text(std::nan("")), "nan");
}

TEST(NumberText, ParsesDecimalTexts) {
  struct Case {
    const char* in;
    double out;
  };
  for (const Case c : {Case{"3", 3},
                       {" 2.5 ", 2.5},
                       {"1e2", 100},
                       {"-.5", -0.5},
                       {"+7.", 7},
                       {"\t1E-1\n", 0.1},
                       {"1e400", std::numeric_limits<double>::infinity()},
                       {"-inf", -std::numeric_limits<double>::infinity()},
                       {"Infinity", std::numeric_limits<double>::infinity()},
                       {"1e-400", 0.0}}) {
    EXPECT_EQ(parse_number(c.in), c.out) << c.in;
  }
  EXPECT_TRUE(std::isnan(parse_number("NaN")));
}

TEST(NumberText, RefusesAnythingElseNamingTheText) {
  for (const char* bad :
       {"", " ", "abc", "1.2.3", "0x10", "1e", "1_000", "--1", ".", "1 2", "e5"}) {
    EXPECT_THROW(parse_number(bad), ValueError) << bad;
  }
  try {
    parse_number("abc");
    FAIL();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "“abc” is not a number.");
  }
}

}  // namespace
}  // namespace varn
