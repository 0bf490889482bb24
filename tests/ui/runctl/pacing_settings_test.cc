// The Pacing page read as break settings: which texts parse, which sentence refuses them, and
// the page's save button with the file it writes or keeps.
#include "ui/runctl/pacing_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/error.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/settings_pages.h"

namespace varn::ui {
namespace {

using ::varn::testing::PacingPage;
using ::varn::testing::TempDir;
using ::varn::testing::Text;

constexpr const char* kClicks =
    "Clicks before break must be 2–1,000,000, with minimum no greater than maximum.";
constexpr const char* kLength =
    "Break length must be 1–3,600 seconds, with minimum no greater than maximum.";
constexpr const char* kFinite = "Use finite numbers for pacing speeds and interval.";
constexpr const char* kBreakSpeed = "Break speed must be 0.1-20 attempts/second.";
constexpr const char* kRange = "Normal speed range must be 1-20 attempts/second, minimum first.";
constexpr const char* kInterval = "Speed change interval must be 1-60 seconds.";

struct FieldCase {
  const char* field;  // a key of the page
  const char* text;
  const char* sentence;  // null: accepted
};

Text& field(PacingPage& page, const std::string& name) {
  if (name == "click_min") return page.click_min;
  if (name == "click_max") return page.click_max;
  if (name == "seconds_min") return page.seconds_min;
  if (name == "seconds_max") return page.seconds_max;
  if (name == "slow_rate") return page.slow_rate;
  if (name == "rate_min") return page.rate_min;
  if (name == "rate_max") return page.rate_max;
  return page.rate_interval;
}

class PacingFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PacingFieldTest, ParsesOrRefusesWithTheSentence) {
  const FieldCase& c = GetParam();
  PacingPage page;  // every other field valid, every switch off
  field(page, c.field).value = c.text;
  if (c.sentence) {
    try {
      read_break_settings(page.variables());
      FAIL() << "accepted";
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), c.sentence);
    }
  } else {
    EXPECT_NO_THROW(read_break_settings(page.variables()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PacingFieldTest,
    ::testing::Values(
        // Whole numbers: sign and digits, blanks around them.
        FieldCase{"click_min", " +4000 ", nullptr}, FieldCase{"click_min", "", kPacingParseText},
        FieldCase{"click_min", "2.5", kPacingParseText},
        FieldCase{"click_min", "abc", kPacingParseText},
        FieldCase{"click_min", "4 000", kPacingParseText},
        FieldCase{"click_min", "4_000", kPacingParseText},
        FieldCase{"seconds_min", "0x10", kPacingParseText},
        FieldCase{"seconds_min", "-", kPacingParseText},
        FieldCase{"click_max", "1e3", kPacingParseText},
        // Any length parses; the range check refuses it.
        FieldCase{"click_max", "12345678901234567890", kClicks},
        FieldCase{"click_min", "-99999999999999999999999999", kClicks},
        FieldCase{"seconds_max", "00000000000000000000000000180", nullptr},
        FieldCase{"seconds_max", "99999999999999999999", kLength},
        // With breaks switched off the counts are still checked.
        FieldCase{"click_min", "1", kClicks}, FieldCase{"click_min", "5000", nullptr},
        FieldCase{"seconds_min", "181", kLength},
        // Speeds: decimals with an optional exponent.
        FieldCase{"slow_rate", "2.5", nullptr}, FieldCase{"slow_rate", "\t2.5\u00a0", nullptr},
        FieldCase{"slow_rate", "25e-1", nullptr}, FieldCase{"slow_rate", ".5", nullptr},
        FieldCase{"slow_rate", "", kPacingParseText},
        FieldCase{"slow_rate", "abc", kPacingParseText},
        FieldCase{"slow_rate", "0x1p1", kPacingParseText},
        FieldCase{"slow_rate", "nan(123)", kPacingParseText},
        FieldCase{"slow_rate", "1,5", kPacingParseText},
        FieldCase{"slow_rate", "0.05", kBreakSpeed},
        // Infinity and not-a-number parse and are refused as not finite.
        FieldCase{"rate_max", "inf", kFinite}, FieldCase{"rate_max", "-Infinity", kFinite},
        FieldCase{"rate_min", "NaN", kFinite}, FieldCase{"rate_interval", "1e400", kFinite},
        // Variation switched off: the range still holds.
        FieldCase{"rate_min", "12", kRange}, FieldCase{"rate_min", "10", nullptr},
        FieldCase{"rate_interval", "60", nullptr}, FieldCase{"rate_interval", "60.5", kInterval}));

TEST(PacingReadTest, CountsBecomeIntegersAndSpeedsReals) {
  PacingPage page;
  page.break_enabled.value = true;
  page.vary_enabled.value = true;
  page.click_min.value = "4000";
  page.click_max.value = "4000";  // equal bounds: a fixed spacing
  page.rate_max.value = "5";
  page.rate_interval.value = "2.5";
  const BreakConfig config = read_break_settings(page.variables());
  EXPECT_TRUE(config.enabled);
  EXPECT_FALSE(config.slow_enabled);
  EXPECT_TRUE(config.vary_enabled);
  EXPECT_EQ(config.click_min, 4000);
  EXPECT_EQ(config.click_max, 4000);
  EXPECT_FALSE(config.rate_max.is_integer());
  EXPECT_EQ(config.rate_max.value(), 5.0);
  EXPECT_EQ(config.rate_interval.value(), 2.5);
}

TEST(PacingWholeNumberTest, EndsOfTheRange) {
  EXPECT_EQ(parse_whole_number("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(parse_whole_number("9223372036854775808"), INT64_MAX);
  EXPECT_EQ(parse_whole_number("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(parse_whole_number("-9223372036854775809"), INT64_MIN);
  EXPECT_EQ(parse_whole_number("-0"), 0);
  EXPECT_EQ(parse_whole_number("+"), std::nullopt);
  EXPECT_EQ(parse_whole_number("\xff"), std::nullopt);
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PacingSaveTest, SavesValidPagesAndKeepsTheFileOtherwise) {
  TempDir folder;
  const std::filesystem::path path = folder / "Varnlo Breaks.json";
  PacingPage page;
  Text hint{"Changes save automatically and apply at the next Start."};

  page.slow_rate.value = "2";
  save_break_settings(page.variables(), hint, path);
  EXPECT_EQ(hint.value, "Pacing settings saved. They will be used next time you press Start.");
  const std::string saved = file_text(path);
  EXPECT_EQ(saved,
            R"({"version": 1, "settings": {"enabled": false, "click_min": 3000, )"
            R"("click_max": 5000, "seconds_min": 60, "seconds_max": 180, "slow_enabled": false, )"
            R"("slow_rate": 2.0, "vary_enabled": false, "rate_min": 3.0, "rate_max": 10.0, )"
            R"("rate_interval": 3.0}})");

  page.slow_rate.value = "25";
  save_break_settings(page.variables(), hint, path);
  EXPECT_EQ(hint.value, std::string("Not saved: ") + kBreakSpeed);
  page.slow_rate.value = "fast";
  save_break_settings(page.variables(), hint, path);
  EXPECT_EQ(hint.value, std::string("Not saved: ") + kPacingParseText);
  EXPECT_EQ(file_text(path), saved);

  page.slow_rate.value = "2";
  const std::filesystem::path unwritable = folder / "absent" / "Varnlo Breaks.json";
  std::string os_text;
  try {
    write_break_config(unwritable, BreakConfig{});
  } catch (const OsError& e) {
    os_text = e.what();
  }
  ASSERT_FALSE(os_text.empty());
  save_break_settings(page.variables(), hint, unwritable);
  EXPECT_EQ(hint.value, "Not saved: " + os_text);
}

}  // namespace
}  // namespace varn::ui
