#include "core/unicode.h"

#include <gtest/gtest.h>

namespace varn {
namespace {

TEST(DecodeUtf8, RefusesEveryMalformedForm) {
  for (const char* bad : {"\xC0\xAF",          // overlong '/'
                          "\xE0\x80\xAF",      // overlong, three bytes
                          "\xED\xA0\x80",      // surrogate U+D800
                          "\xF4\x90\x80\x80",  // above U+10FFFF
                          "\x80",              // stray continuation
                          "\xC3",              // truncated
                          "a\xE2\x82",         // truncated at the end
                          "\xFF"}) {
    EXPECT_FALSE(decode_utf8(bad).has_value()) << testing::PrintToString(std::string(bad));
  }
}

TEST(DecodeUtf8, AcceptsEveryLength) {
  auto cps = decode_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  ASSERT_TRUE(cps);
  EXPECT_EQ(*cps, (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(encode_utf8(*cps), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(count_code_points("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
}

TEST(Utf16, PairsAboveTheBmpAndReplacesLoneSurrogates) {
  EXPECT_EQ(to_utf16(U"A\U0001F600"), (std::u16string{u'A', 0xD83D, 0xDE00}));
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'A', 0xD83D, 0xDE00}), "A\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case c : {Case{"  My Store  ", "My Store"},
                       {"\t\nA B\r\n", "A B"},
                       {"\xC2\xA0x\xE3\x80\x80", "x"},  // no-break space, ideographic space
                       {"\xE2\x80\xA8y\xC2\x85", "y"},  // line separator, next line
                       {"   ", ""},
                       {"", ""},
                       {"\xE2\x80\x8Bz", "\xE2\x80\x8Bz"}}) {  // zero-width space is not white
    EXPECT_EQ(trim_white_space_utf8(c.in), std::optional<std::string>(c.out)) << c.in;
  }
  EXPECT_FALSE(trim_white_space_utf8("\xFF").has_value());
}

}  // namespace
}  // namespace varn
