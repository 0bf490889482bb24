#include "core/name_text.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace varn {
namespace {

TEST(NameText, AcceptsAndTrims) {
  struct Case {
    std::string in, out;
  };
  const std::string forty(40, 'a');
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "\xC3\xA9";
  for (const Case& c : {Case{"  My Store  ", "My Store"},
                        {forty, forty},
                        {"\t" + forty + "\n", forty},
                        {accented, accented},
                        {"A  B", "A  B"},
                        {"x\xC2\x80y", "x\xC2\x80y"}}) {
    EXPECT_EQ(name_text(c.in), c.out);
  }
}

TEST(NameText, RefusesWithTheOneSentence) {
  for (const std::string& bad : {std::string(""), std::string("   "), std::string(41, 'a'),
                                 std::string("A\tB"), std::string("A\x7F"), std::string("\xFF")}) {
    try {
      name_text(bad);
      ADD_FAILURE() << bad;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), "Enter a store name with 1–40 visible characters.");
    }
  }
}

}  // namespace
}  // namespace varn
