#include "ui/runctl/number_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace varn::ui {
namespace {

std::string formed(void (*form)(std::string&, double), double value) {
  std::string out = "|";
  form(out, value);
  return out.substr(1);
}

TEST(NumberFormsTest, General) {
  const std::pair<double, const char*> rows[] = {{3.0, "3"},
                                                 {2.5, "2.5"},
                                                 {10, "10"},
                                                 {0.1, "0.1"},
                                                 {1234567, "1.23457e+06"},
                                                 {123456, "123456"},
                                                 {0.0001, "0.0001"},
                                                 {0.00001, "1e-05"},
                                                 {-7.25, "-7.25"},
                                                 {std::numeric_limits<double>::infinity(), "inf"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(formed(append_general, value), text) << value;
}

TEST(NumberFormsTest, OneDecimalAndWholeRoundTheExactValueTiesToEven) {
  EXPECT_EQ(formed(append_one_decimal, 2.94), "2.9");
  EXPECT_EQ(formed(append_one_decimal, 0.25), "0.2");  // exactly a tie
  EXPECT_EQ(formed(append_one_decimal, 0.35), "0.3");  // just below 0.35
  EXPECT_EQ(formed(append_one_decimal, 3), "3.0");
  EXPECT_EQ(formed(append_one_decimal, 1e300).size(), 303u);  // no truncation
  EXPECT_EQ(formed(append_whole, 1234.4), "1234");
  EXPECT_EQ(formed(append_whole, 1234.5), "1234");
  EXPECT_EQ(formed(append_whole, 1235.5), "1236");
  EXPECT_EQ(formed(append_whole, std::nan("")), "nan");
  std::string out = "n=";
  append_int(out, -9007199254740993);
  EXPECT_EQ(out, "n=-9007199254740993");
}

}  // namespace
}  // namespace varn::ui
