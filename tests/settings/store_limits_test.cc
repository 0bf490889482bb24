#include "settings/store_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/error.h"

namespace varn {
namespace {

constexpr const char* kName = "Enter a store name with 1–40 visible characters.";
constexpr const char* kRate = "Use 1–20 double-click attempts per second.";
constexpr const char* kSeconds = "Use a time limit of 1–120 seconds.";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(StoreName, LengthInCodePointsAfterTrimming) {
  const std::string forty = repeat("a", 40);
  const std::string accented = repeat("\u00E9", 40);
  const std::string astral = repeat("\U0001F600", 40);  // above U+FFFF: one each, not two
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"  My Store  ", "My Store"},
                        {forty, forty},
                        {"\t" + forty + "\n", forty},
                        {accented, accented},
                        {astral, astral},
                        {"\u00A0A  B\u3000", "A  B"},
                        {"x\u0085y", "x\u0085y"}}) {
    EXPECT_EQ(name_text(c.in), c.out);
  }
}

TEST(StoreName, RefusesEmptyLongControlsAndBadText) {
  for (const std::string& bad :
       {std::string(), std::string("   "), repeat("a", 41), repeat("\U0001F600", 41),
        std::string("A\tB"), std::string("A\x7F"), std::string("A\x1F"), std::string("\xC3"),
        std::string("ok\xFF")}) {
    try {
      name_text(bad);
      ADD_FAILURE() << "accepted: " << bad;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), kName);
    }
  }
}

TEST(Limits, AcceptsTextsAndNumbersWithinBothEnds) {
  struct Case {
    Json rate, seconds;
    double r, s;
  };
  const Case cases[] = {
      {"3", "20", 3.0, 20.0}, {" 2.5 ", "1e2", 2.5, 100.0}, {"1", "1", 1.0, 1.0},
      {"20", "120", 20, 120}, {3, 20, 3.0, 20.0},           {7.5, "+7.5", 7.5, 7.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(limits(c.rate, c.seconds), (RunLimits{c.r, c.s})) << c.rate << " " << c.seconds;
  }
}

TEST(Limits, RangeMessagesRateFirst) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Json rate, seconds;
    const char* message;
  };
  const Case cases[] = {
      {"0.99", "20", kRate},       {"21", "20", kRate},    {"nan", "20", kRate},
      {"inf", "20", kRate},        {inf, 20, kRate},       {"21", "0", kRate},
      {"3", "0", kSeconds},        {"3", "121", kSeconds}, {"3", "-inf", kSeconds},
      {3, std::nan(""), kSeconds},
  };
  for (const Case& c : cases) {
    try {
      limits(c.rate, c.seconds);
      ADD_FAILURE() << "accepted " << c.rate << " " << c.seconds;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.rate << " " << c.seconds;
    }
  }
}

TEST(Limits, ConversionFailsBeforeAnyRangeTest) {
  try {
    limits("50", "abc");
    ADD_FAILURE();
  } catch (const ValueError& e) {
    EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()), kRate);
  }
  EXPECT_THROW(limits("", "20"), ValueError);
  EXPECT_THROW(limits("1_0", "20"), ValueError);
  // Neither text nor number: a type error, also for booleans (true is not 1 here).
  EXPECT_THROW(limits(nullptr, "20"), TypeError);
  EXPECT_THROW(limits(true, "20"), TypeError);
  EXPECT_THROW(limits("50", Json::array()), TypeError);
}

}  // namespace
}  // namespace varn
