#include "core/json.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace varn {
namespace {

TEST(JsonLine, GoldenBytes) {
  struct Case {
    Json in;
    const char* out;
  };
  const Case cases[] = {
      {Json{{"shortcut", "Alt+B"}, {"rate", 6.0}}, R"({"shortcut": "Alt+B", "rate": 6.0})"},
      {Json{{"name", "\xC3\xA9"}}, R"({"name": "\u00e9"})"},
      {Json{{"s", "\xF0\x9F\x98\x80"}}, R"({"s": "\ud83d\ude00"})"},
      {Json{{"c", "a\"b\\c\n\t\x01\x7f"}}, R"({"c": "a\"b\\c\n\t\u0001\u007f"})"},
      {Json{{"n", nullptr}, {"t", true}, {"i", 3000}, {"l", Json::array({1, 2.5})}},
       R"({"n": null, "t": true, "i": 3000, "l": [1, 2.5]})"},
      {Json::object(), "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_json_line(c.in), c.out);
}

TEST(JsonLine, RefusesWhatCannotBeWritten) {
  EXPECT_THROW(write_json_line(Json{{"x", "\xFF"}}), TypeError);
  EXPECT_THROW(write_json_line(Json{{"x", std::numeric_limits<double>::infinity()}}), ValueError);
}

TEST(JsonParse, AcceptsBomAndRefusesBadText) {
  EXPECT_TRUE(parse_json_text("\xEF\xBB\xBF{\"a\": 1}"));
  EXPECT_FALSE(parse_json_text("{\"a\": 1"));
  EXPECT_FALSE(parse_json_text("{\"a\": \"\xFF\"}"));
  EXPECT_FALSE(parse_json_text(""));
  EXPECT_FALSE(parse_json_text("{} {}"));
}

TEST(JsonParse, RefusesANulByteAnywhere) {
  // The parser takes NUL for the end of its input: without the check, what follows would be
  // ignored and the document accepted.
  using namespace std::string_literals;
  const std::string cases[] = {
      "{\"a\": 1}\0junk"s, "{\"a\": 1}\0"s, "\xEF\xBB\xBF{}\0{}"s,
      "\xFF\xFE{\0}\0\0\0x\0"s,  // UTF-16: the NUL is a decoded U+0000
  };
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(parse_json_text(bytes)) << testing::PrintToString(bytes);
    EXPECT_FALSE(parse_utf8_json(bytes)) << testing::PrintToString(bytes);
  }
  EXPECT_EQ(parse_utf8_json("{\"a\": \"\\u0000\"}"), Json({{"a", "\0"s}}));  // escaped: fine
}

TEST(JsonParse, DetectsWideEncodingsByMarkOrZeroBytes) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    bool ok;
  };
  const Case cases[] = {
      {"\xFF\xFE{\0}\0"s, true},              // UTF-16 LE with mark
      {"\xFE\xFF\0{\0}"s, true},              // UTF-16 BE with mark
      {"{\0}\0"s, true},                      // UTF-16 LE by its zero bytes
      {"\0{\0}"s, true},                      // UTF-16 BE
      {"{\0\0\0}\0\0\0"s, true},              // UTF-32 LE
      {"\0\0\0{\0\0\0}"s, true},              // UTF-32 BE
      {"\xFF\xFE\0\0{\0\0\0}\0\0\0"s, true},  // UTF-32 LE with mark
      {"{\0}"s, false},                       // odd length in UTF-16
      {"\xFF\xFE\x00\xD8}\0"s, false},        // lone high surrogate
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_json_text(c.bytes).has_value(), c.ok) << testing::PrintToString(c.bytes);
  EXPECT_EQ(*parse_json_text("\xFF\xFE\"\0\xE9\0\"\0"s), Json("\xC3\xA9"));
}

TEST(JsonTypes, BooleanIsNoNumberAndRealIsNoInteger) {
  const Json doc =
      *parse_json_text(R"({"b": true, "i": 1, "r": 1.0, "s": "1", "big": 99999999999})");
  EXPECT_FALSE(as_number(doc["b"]));
  EXPECT_FALSE(as_integer(doc["b"]));
  EXPECT_EQ(as_integer(doc["i"]), 1);
  EXPECT_FALSE(as_integer(doc["r"]));
  EXPECT_EQ(as_number(doc["r"]), 1.0);
  EXPECT_FALSE(as_bool(doc["i"]));
  EXPECT_FALSE(as_string(doc["i"]));
  EXPECT_EQ(as_string(doc["s"]), "1");
  EXPECT_FALSE(as_integer_in(doc["big"], 0, 2147483647));
  EXPECT_EQ(as_integer_in(doc["i"], 1, 1), 1);
  EXPECT_TRUE(has_exact_keys(doc, {"s", "b", "i", "r", "big"}));
  EXPECT_FALSE(has_exact_keys(doc, {"s", "b", "i", "r"}));
  EXPECT_FALSE(has_exact_keys(Json::array(), {}));
}

}  // namespace
}  // namespace varn
