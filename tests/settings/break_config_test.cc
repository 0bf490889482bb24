#include "settings/break_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/refusal.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::read_file;
using testing::refusal;
using testing::TempDir;
using testing::write_file;

constexpr const char* kDefaultLine =
    R"({"version": 1, "settings": {"enabled": false, "click_min": 3000, "click_max": 5000, )"
    R"("seconds_min": 60, "seconds_max": 180, "slow_enabled": false, "slow_rate": 1, )"
    R"("vary_enabled": false, "rate_min": 3, "rate_max": 10, "rate_interval": 3}})";

constexpr const char* kSwitches = "Pacing switches must be true or false.";
constexpr const char* kFinite = "Use finite numbers for pacing speeds and interval.";
constexpr const char* kNormal = "Normal speed range must be 1-20 attempts/second, minimum first.";
constexpr const char* kSlow = "Break speed must be 0.1-20 attempts/second.";
constexpr const char* kInterval = "Speed change interval must be 1-60 seconds.";
constexpr const char* kWhole = "Use whole numbers for break settings.";
constexpr const char* kClicks =
    "Clicks before break must be 2–1,000,000, with minimum no greater than maximum.";
constexpr const char* kLength =
    "Break length must be 1–3,600 seconds, with minimum no greater than maximum.";

std::string document(const std::string& settings) {
  return R"({"version": 1, "settings": )" + settings + "}";
}

TEST(BreakConfig, DefaultsInFieldOrderKeepTheirIntegerSpeeds) {
  const BreakConfig c;
  EXPECT_EQ(break_config_json(c).dump(),
            R"({"enabled":false,"click_min":3000,"click_max":5000,"seconds_min":60,)"
            R"("seconds_max":180,"slow_enabled":false,"slow_rate":1,"vary_enabled":false,)"
            R"("rate_min":3,"rate_max":10,"rate_interval":3})");
  EXPECT_TRUE(c.rate_min.is_integer());
  EXPECT_NO_THROW(c.validate());
  // Integers and reals of one value are equal; the record built from the page holds reals.
  const BreakConfig page{.slow_rate = 1.0, .rate_min = 3.0, .rate_max = 10.0, .rate_interval = 3.0};
  EXPECT_EQ(page, c);
  EXPECT_FALSE(page.rate_min.is_integer());
  EXPECT_NE((BreakConfig{.rate_max = 10.5}), c);
}

TEST(BreakConfigFromJson, RulesInTheirOrder) {
  struct Case {
    const char* settings;
    std::string result;
  };
  const Case cases[] = {
      {R"({"enabled": 1})", kSwitches},
      {R"({"vary_enabled": null})", kSwitches},
      {R"({"slow_enabled": "true", "click_min": 1})", kSwitches},  // switch before counts
      {R"({"rate_min": "3"})", kFinite},
      {R"({"rate_interval": true})", kFinite},
      {R"({"rate_min": 5, "rate_max": 4})", kNormal},
      {R"({"rate_min": 0.5})", kNormal},
      {R"({"rate_max": 20.5})", kNormal},
      {R"({"rate_min": 20, "rate_max": 20})", "(accepted)"},
      {R"({"rate_min": 3.5})", "(accepted)"},
      {R"({"slow_rate": 0.1})", "(accepted)"},
      {R"({"slow_rate": 20})", "(accepted)"},
      {R"({"slow_rate": 0.09})", kSlow},
      {R"({"rate_interval": 60})", "(accepted)"},
      {R"({"rate_interval": 2.5})", "(accepted)"},
      {R"({"rate_interval": 60.5})", kInterval},
      {R"({"rate_interval": 0.5, "click_min": 3000.0})", kInterval},  // range before whole
      {R"({"click_min": 3000.0})", kWhole},
      {R"({"seconds_max": 3e2})", kWhole},
      {R"({"click_max": false})", kWhole},
      {R"({"enabled": false, "click_min": 1})", kClicks},
      {R"({"click_min": 6000})", kClicks},
      {R"({"click_min": 2, "click_max": 1000000})", "(accepted)"},
      {R"({"click_max": 1000001})", kClicks},
      {R"({"click_max": 18446744073709551615})", kClicks},
      {R"({"seconds_min": 200, "seconds_max": 180})", kLength},
      {R"({"seconds_min": 0})", kLength},
      {R"({"seconds_min": 1, "seconds_max": 3600})", "(accepted)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] { break_config_from_json(Json::parse(c.settings)); }), c.result)
        << c.settings;
  }
  EXPECT_THROW(break_config_from_json(Json::parse(R"({"rate_mni": 3})")), TypeError);
  EXPECT_THROW(break_config_from_json(Json::array()), TypeError);
}

TEST(BreakConfig, ValidateJudgesTypedRecordsAlike) {
  EXPECT_EQ(refusal([] { BreakConfig{.rate_min = std::nan("")}.validate(); }), kFinite);
  EXPECT_EQ(refusal([] { BreakConfig{.rate_interval = INFINITY}.validate(); }), kFinite);
  EXPECT_EQ(refusal([] { BreakConfig{.rate_min = 11}.validate(); }), kNormal);
  EXPECT_EQ(refusal([] { BreakConfig{.slow_rate = 0}.validate(); }), kSlow);
  EXPECT_EQ(refusal([] { BreakConfig{.click_max = 2999}.validate(); }), kClicks);
  EXPECT_EQ(refusal([] { BreakConfig{.seconds_max = 3601}.validate(); }), kLength);
  EXPECT_EQ(refusal([] { BreakConfig{.click_min = 0, .rate_min = 0}.validate(); }), kNormal);
}

class BreaksFile : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_ / "Varnlo Breaks.json"; }
  BreakConfig read_bytes(const std::string& bytes) {
    write_file(path(), bytes);
    return read_break_config(path());
  }
  TempDir dir_;
};

TEST_F(BreaksFile, AnyFaultGivesTheDefaultRecord) {
  const BreakConfig defaults;
  EXPECT_EQ(read_break_config(path()), defaults);  // no file
  const std::string good = R"({"enabled": true, "rate_min": 4})";
  const std::vector<std::string> bad = {
      "",
      "{\"version\": 1",
      "\xC3\x28",
      "[]",
      R"({"settings": )" + good + "}",
      R"({"version": 2, "settings": )" + good + "}",
      R"({"version": "1", "settings": )" + good + "}",
      R"({"version": 1})",
      R"({"version": 1, "settings": [1]})",
      document(R"({"enabled": true, "rate_mni": 4})"),
      document(R"({"enabled": 1})"),
      document(R"({"enabled": true, "click_min": 3000.0})"),
  };
  for (const std::string& bytes : bad) {
    EXPECT_EQ(read_bytes(bytes), defaults) << bytes;
  }
}

TEST_F(BreaksFile, MissingFieldsTakeTheirDefaults) {
  EXPECT_EQ(read_bytes(document("{}")), BreakConfig{});
  EXPECT_EQ(read_bytes(document(R"({"enabled": true})")), BreakConfig{.enabled = true});
  const BreakConfig c = read_bytes(
      R"({"note": "kept aside", "version": 1, "settings": {"rate_max": 12.5, "rate_min": 3.0,)"
      R"( "click_min": 10, "click_max": 20}})");
  EXPECT_EQ(c, (BreakConfig{.click_min = 10, .click_max = 20, .rate_min = 3.0, .rate_max = 12.5}));
  EXPECT_FALSE(c.rate_min.is_integer());  // 3.0 stays a real
  EXPECT_TRUE(c.rate_interval.is_integer());
}

TEST_F(BreaksFile, CapIsExactly4096Bytes) {
  std::string doc = document(R"({"enabled": true})");
  doc.insert(1, 4096 - doc.size(), ' ');
  EXPECT_EQ(read_bytes(doc), BreakConfig{.enabled = true});
  doc.insert(1, " ");
  EXPECT_EQ(read_bytes(doc), BreakConfig{});
}

TEST_F(BreaksFile, WritesTheDefaultLineByteForByte) {
  write_break_config(path(), BreakConfig{});
  const std::string bytes = read_file(path());
  EXPECT_EQ(bytes, kDefaultLine);
  EXPECT_EQ(bytes.size(), 236u);
  const BreakConfig back = read_break_config(path());
  EXPECT_EQ(back, BreakConfig{});
  EXPECT_TRUE(back.slow_rate.is_integer());
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Breaks.json"});
}

TEST_F(BreaksFile, RealSpeedsAreWrittenWithADecimalPoint) {
  write_break_config(path(), BreakConfig{.enabled = true,
                                         .slow_rate = 1.0,
                                         .rate_min = 3.0,
                                         .rate_max = 10.0,
                                         .rate_interval = 2.75});
  EXPECT_EQ(read_file(path()),
            R"({"version": 1, "settings": {"enabled": true, "click_min": 3000, )"
            R"("click_max": 5000, "seconds_min": 60, "seconds_max": 180, "slow_enabled": false, )"
            R"("slow_rate": 1.0, "vary_enabled": false, "rate_min": 3.0, "rate_max": 10.0, )"
            R"("rate_interval": 2.75}})");
}

TEST_F(BreaksFile, RefusedWriteLeavesTheOldFile) {
  write_file(path(), "old bytes");
  EXPECT_EQ(refusal([&] { write_break_config(path(), BreakConfig{.click_min = 1}); }), kClicks);
  EXPECT_EQ(read_file(path()), "old bytes");
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Breaks.json"});
}

TEST_F(BreaksFile, MissingFolderIsAnOsErrorAndLeavesNothing) {
  EXPECT_THROW(write_break_config(dir_ / "absent" / "Varnlo Breaks.json", BreakConfig{}), OsError);
  EXPECT_TRUE(dir_.entries().empty());
}

}  // namespace
}  // namespace varn
