#include "automations/loop_settings.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr const char* kNotDigits = "Use whole quantity and meso price values without commas.";
constexpr const char* kOutOfRange = "Enter a positive quantity and meso price within game limits.";
constexpr const char* kLayout = "Invalid relisting layout.";
constexpr const char* kOutside = "Relisting target is outside the captured game.";
constexpr const char* kSample = "Invalid relisting sample.";
constexpr const char* kReference = "Invalid quantity/price reference.";
constexpr const char* kReferenceDiffers =
    "Capture TO SELL with the same quantity and price before starting.";
constexpr const char* kMissing =
    "Capture the item, both selected inventory tabs, Open Store and its confirmation controls "
    "first.";
constexpr const char* kLayoutChanged = "Relisting layout changed. Capture the loop controls again.";

const WindowRect kRect{100, 50, 900, 650};

Json colours(std::size_t n) {
  Json list = Json::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back({int(i % 256), 0, 255});
  return list;
}

Json capture(int x, int y, std::size_t n = 48) {
  return {{"point", {x, y}}, {"sample", colours(n)}};
}

std::string mask(char fill = '1') { return std::string(kSaleMaskLength, fill); }

// A record ready for a loop start in kRect, with an opening confirmation.
Json ready_record() {
  Json r = default_loop_settings();
  r["rect"] = {kRect.left, kRect.top, kRect.right, kRect.bottom};
  r["captures"]["etc"] = capture(200, 100);
  r["captures"]["cash"] = capture(240, 100);
  r["captures"]["item"] = capture(220, 140, 400);
  r["captures"]["open"] = capture(500, 300);
  r["captures"]["confirm_header"] = capture(450, 250);
  r["captures"]["confirm_ok"] = capture(520, 330);
  r["quantity"] = "5";
  r["price"] = "1000";
  r["sale_reference"] = {
      {"quantity", "5"}, {"price", "1000"}, {"quantity_mask", mask()}, {"price_mask", mask('0')}};
  return r;
}

// The UTF-16 little-endian bytes, with a byte-order mark, of ASCII text.
std::string utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

std::string message_of(const Json& value, bool complete = false,
                       std::optional<WindowRect> rect = std::nullopt) {
  try {
    validate_loop_settings(value, complete, rect);
    return "";
  } catch (const ValueError& e) {
    return e.what();
  }
}

TEST(LoopSettingsDefaults, FreshRecordInDefaultOrder) {
  Json a = default_loop_settings();
  EXPECT_EQ(write_json_line(a),
            R"({"version": 1, "rect": [], "captures": {}, "quantity": "1", "price": "", )"
            R"("confirm": true, "sale_reference": null})");
  a["quantity"] = "9";
  EXPECT_EQ(default_loop_settings()["quantity"], "1");
}

TEST(ValidateLoopSettings, ReturnsTheVeryRecord) {
  const Json record = ready_record();
  EXPECT_EQ(&validate_loop_settings(record), &record);
  EXPECT_EQ(&validate_loop_settings(record, true, kRect), &record);
}

struct Case {
  const char* name;
  std::function<void(Json&)> change;
  const char* normal;    // the message in normal mode, "" when valid
  const char* complete;  // the message in complete mode with kRect
};

class ValidateLoopSettingsTable : public ::testing::TestWithParam<Case> {};

TEST_P(ValidateLoopSettingsTable, MessagesInBothModes) {
  Json record = ready_record();
  GetParam().change(record);
  EXPECT_EQ(message_of(record), GetParam().normal) << "normal mode";
  EXPECT_EQ(message_of(record, true, kRect), GetParam().complete) << "complete mode";
}

const char* kRecord = "Invalid relisting settings. Capture the loop controls again.";

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateLoopSettingsTable,
    ::testing::Values(
        Case{"ready", [](Json&) {}, "", ""},
        Case{"not_object", [](Json& r) { r = Json::array(); }, kRecord, kRecord},
        Case{"eighth_key", [](Json& r) { r["extra"] = 1; }, kRecord, kRecord},
        Case{"missing_key", [](Json& r) { r.erase("confirm"); }, kRecord, kRecord},
        Case{"version_2", [](Json& r) { r["version"] = 2; }, kRecord, kRecord},
        Case{"version_true", [](Json& r) { r["version"] = true; }, kRecord, kRecord},
        Case{"version_text", [](Json& r) { r["version"] = "1"; }, kRecord, kRecord},
        Case{"version_real", [](Json& r) { r["version"] = 1.0; }, kRecord, kRecord},
        // Order: the record's shape comes before the confirmation switch, which comes before the
        // amounts, which come before the layout.
        Case{"version_before_confirm",
             [](Json& r) {
               r["version"] = 0;
               r["confirm"] = 1;
             },
             kRecord, kRecord},
        Case{"confirm_number", [](Json& r) { r["confirm"] = 1; }, "Invalid opening confirmation setting.",
             "Invalid opening confirmation setting."},
        Case{"confirm_before_amounts",
             [](Json& r) {
               r["confirm"] = nullptr;
               r["quantity"] = "1,000";
             },
             "Invalid opening confirmation setting.", "Invalid opening confirmation setting."},
        Case{"quantity_comma", [](Json& r) { r["quantity"] = "1,0"; }, kNotDigits, kNotDigits},
        Case{"quantity_blank", [](Json& r) { r["quantity"] = " 5"; }, kNotDigits, kNotDigits},
        Case{"quantity_minus", [](Json& r) { r["quantity"] = "-5"; }, kNotDigits, kNotDigits},
        Case{"quantity_arabic_digit", [](Json& r) { r["quantity"] = "\u0665"; }, kNotDigits,
             kNotDigits},
        Case{"quantity_number", [](Json& r) { r["quantity"] = 5; }, kNotDigits, kNotDigits},
        Case{"price_eleven_digits", [](Json& r) { r["price"] = "00000000001"; }, kNotDigits,
             kNotDigits},
        Case{"quantity_zero", [](Json& r) { r["quantity"] = "0"; }, kOutOfRange, kOutOfRange},
        Case{"quantity_32768", [](Json& r) { r["quantity"] = "32768"; }, kOutOfRange, kOutOfRange},
        Case{"price_2147483648", [](Json& r) { r["price"] = "2147483648"; }, kOutOfRange,
             kOutOfRange},
        Case{"price_empty", [](Json& r) { r["price"] = ""; }, "", kOutOfRange},
        // The quantity is judged whole before the price: its range fault wins over a price text
        // fault.
        Case{"quantity_range_before_price_text",
             [](Json& r) {
               r["quantity"] = "0";
               r["price"] = "1 000";
             },
             kOutOfRange, kOutOfRange},
        Case{"amounts_before_layout",
             [](Json& r) {
               r["price"] = "x";
               r["rect"] = {1};
             },
             kNotDigits, kNotDigits},
        Case{"rect_three", [](Json& r) { r["rect"] = {1, 2, 3}; }, kLayout, kLayout},
        Case{"rect_bool", [](Json& r) { r["rect"][0] = true; }, kLayout, kLayout},
        Case{"rect_real", [](Json& r) { r["rect"][0] = 5.0; }, kLayout, kLayout},
        Case{"rect_too_far", [](Json& r) { r["rect"][3] = 100001; }, kLayout, kLayout},
        Case{"rect_empty_width", [](Json& r) { r["rect"][2] = r["rect"][0]; }, kLayout, kLayout},
        Case{"rect_upside_down", [](Json& r) { r["rect"][1] = 700; }, kLayout, kLayout},
        Case{"rect_not_list", [](Json& r) { r["rect"] = nullptr; }, kLayout, kLayout},
        Case{"layout_before_captures",
             [](Json& r) {
               r["rect"] = {1, 2, 3};
               r["captures"]["sale"] = capture(300, 300);
             },
             kLayout, kLayout},
        Case{"captures_key_sale", [](Json& r) { r["captures"]["sale"] = capture(300, 300); },
             "Invalid relisting captures.", "Invalid relisting captures."},
        Case{"captures_list", [](Json& r) { r["captures"] = Json::array(); },
             "Invalid relisting captures.", "Invalid relisting captures."},
        // Every key is checked before any entry: an unknown key after a bad entry still decides.
        Case{"key_check_before_entries",
             [](Json& r) {
               r["captures"]["etc"] = 5;
               r["captures"]["zzz"] = capture(300, 300);
             },
             "Invalid relisting captures.", "Invalid relisting captures."},
        Case{"entry_third_key", [](Json& r) { r["captures"]["etc"]["extra"] = 0; },
             "Invalid relisting capture.", "Invalid relisting capture."},
        Case{"entry_not_object", [](Json& r) { r["captures"]["etc"] = {1, 2}; },
             "Invalid relisting capture.", "Invalid relisting capture."},
        Case{"capture_without_layout", [](Json& r) { r["rect"] = Json::array(); }, kOutside,
             kOutside},
        Case{"point_on_right_edge", [](Json& r) { r["captures"]["open"]["point"] = {900, 300}; },
             kOutside, kOutside},
        Case{"point_on_bottom_edge", [](Json& r) { r["captures"]["open"]["point"] = {500, 650}; },
             kOutside, kOutside},
        Case{"point_on_left_top_corner",
             [](Json& r) { r["captures"]["open"]["point"] = {100, 50}; }, "", ""},
        Case{"point_real", [](Json& r) { r["captures"]["open"]["point"] = {500.0, 300}; }, kOutside,
             kOutside},
        Case{"point_three_values", [](Json& r) { r["captures"]["open"]["point"] = {500, 300, 1}; },
             kOutside, kOutside},
        // Each entry is checked whole, in the mapping's order ("etc" comes before "open").
        Case{"entries_checked_one_by_one",
             [](Json& r) {
               r["captures"]["etc"]["sample"] = colours(47);
               r["captures"]["open"]["point"] = {99, 300};
             },
             kSample, kSample},
        Case{"point_before_sample",
             [](Json& r) {
               r["captures"]["etc"]["sample"] = colours(47);
               r["captures"]["etc"]["point"] = {99, 300};
             },
             kOutside, kOutside},
        Case{"item_with_48", [](Json& r) { r["captures"]["item"]["sample"] = colours(48); }, kSample,
             kSample},
        Case{"etc_with_400", [](Json& r) { r["captures"]["etc"]["sample"] = colours(400); },
             kSample, kSample},
        Case{"channel_256", [](Json& r) { r["captures"]["etc"]["sample"][3][1] = 256; }, kSample,
             kSample},
        Case{"channel_bool", [](Json& r) { r["captures"]["etc"]["sample"][3][1] = false; },
             kSample, kSample},
        Case{"colour_two_channels", [](Json& r) { r["captures"]["etc"]["sample"][0] = {1, 2}; },
             kSample, kSample},
        Case{"mask_short",
             [](Json& r) { r["sale_reference"]["price_mask"] = std::string(2129, '0'); },
             kReference, kReference},
        Case{"mask_other_character",
             [](Json& r) {
               std::string m = mask();
               m[77] = '2';
               r["sale_reference"]["quantity_mask"] = m;
             },
             kReference, kReference},
        Case{"captures_before_reference",
             [](Json& r) {
               r["captures"]["cash"]["sample"][0] = {1, 2};
               r["sale_reference"]["price_mask"] = "1";
             },
             kSample, kSample},
        Case{"reference_number", [](Json& r) { r["sale_reference"]["quantity"] = 5; }, kReference,
             kReference},
        Case{"reference_fifth_key", [](Json& r) { r["sale_reference"]["scale"] = "1"; },
             kReference, kReference},
        Case{"reference_list", [](Json& r) { r["sale_reference"] = Json::array(); }, kReference,
             kReference},
        Case{"reference_absent", [](Json& r) { r["sale_reference"] = nullptr; }, "",
             kReferenceDiffers},
        Case{"reference_leading_zero", [](Json& r) { r["sale_reference"]["quantity"] = "05"; }, "",
             kReferenceDiffers},
        Case{"record_leading_zero", [](Json& r) { r["quantity"] = "05"; }, "", kReferenceDiffers},
        Case{"reference_free_text",
             [](Json& r) { r["sale_reference"]["price"] = "1,000 \u00e9"; }, "",
             kReferenceDiffers},
        Case{"missing_item", [](Json& r) { r["captures"].erase("item"); }, "", kMissing},
        Case{"missing_confirm_ok", [](Json& r) { r["captures"].erase("confirm_ok"); }, "",
             kMissing},
        Case{"no_confirm_needs_four",
             [](Json& r) {
               r["confirm"] = false;
               r["captures"].erase("confirm_ok");
               r["captures"].erase("confirm_header");
             },
             "", ""},
        Case{"reference_before_captures",
             [](Json& r) {
               r["sale_reference"] = nullptr;
               r["captures"].erase("item");
             },
             "", kReferenceDiffers},
        Case{"captures_before_layout",
             [](Json& r) {
               r["captures"].erase("etc");
               r["rect"] = {100, 50, 901, 650};
             },
             "", kMissing},
        Case{"layout_moved", [](Json& r) { r["rect"] = {100, 50, 901, 650}; }, "",
             kLayoutChanged},
        Case{"widest_layout",
             [](Json& r) {
               r["rect"] = {-100000, -100000, 100000, 100000};
             },
             "", kLayoutChanged}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ValidateLoopSettings, AmountLimitsAndLeadingZeros) {
  Json r = ready_record();
  r["sale_reference"] = nullptr;
  for (const char* ok : {"32767", "1", "00032767"}) {
    r["quantity"] = ok;
    EXPECT_EQ(message_of(r), "") << ok;
  }
  r["quantity"] = "1";
  r["price"] = "2147483647";
  EXPECT_EQ(message_of(r), "");
  r["price"] = "0002147483";
  EXPECT_EQ(message_of(r), "");
}

TEST(ValidateLoopSettings, DefaultRecordInBothModes) {
  EXPECT_EQ(message_of(default_loop_settings()), "");
  EXPECT_EQ(message_of(default_loop_settings(), true, kRect), kOutOfRange);
}

TEST(ValidateLoopSettings, CompleteModeNeedsTheRectArgument) {
  EXPECT_EQ(message_of(ready_record(), true), kLayoutChanged);
  EXPECT_EQ(message_of(ready_record(), true, WindowRect{100, 50, 900, 651}), kLayoutChanged);
}

class LoopSettingsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_ / std::string(LOOP_SETTINGS_FILE); }
  TempDir dir_;
};

TEST_F(LoopSettingsFileTest, ReaderFallsBackToDefaults) {
  const std::string valid = loop_settings_bytes(ready_record());
  std::string padded = valid;
  padded.insert(padded.size() - 1, std::string(kLoopSettingsMaxBytes + 1 - valid.size(), ' '));
  ASSERT_EQ(padded.size(), kLoopSettingsMaxBytes + 1);
  std::string version2 = valid;
  version2.replace(version2.find("\"version\": 1"), 12, "\"version\": 2");
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"oversized valid record", padded},
      {"version 2", version2},
      {"eighth key", valid.substr(0, valid.size() - 1) + ", \"x\": 0}"},
      {"not JSON", "{\"version\": 1,"},
      {"NUL and junk after the record", valid + std::string("\0junk", 5)},
      {"not UTF-8", "\"\xff\""},
      {"UTF-16", utf16(valid)},
      {"empty", ""},
      {"invalid amount", R"({"version": 1, "rect": [], "captures": {}, "quantity": "0", )"
                         R"("price": "", "confirm": true, "sale_reference": null})"},
  };
  for (const auto& [what, bytes] : bad) {
    write_file(path(), bytes);
    EXPECT_EQ(read_loop_settings(path()), default_loop_settings()) << what;
    EXPECT_EQ(read_file(path()), bytes) << what << ": the damaged file stays";
  }
  EXPECT_EQ(read_loop_settings(dir_ / "missing.json"), default_loop_settings());
  EXPECT_EQ(read_loop_settings(dir_.path()), default_loop_settings()) << "a folder";
}

TEST_F(LoopSettingsFileTest, ReaderAcceptsExactlyTheCap) {
  const std::string valid = loop_settings_bytes(ready_record());
  std::string padded = valid;
  padded.insert(padded.size() - 1, std::string(kLoopSettingsMaxBytes - valid.size(), ' '));
  write_file(path(), padded);
  EXPECT_EQ(read_loop_settings(path()), ready_record());
  write_file(path(), "\xEF\xBB\xBF" + valid);
  EXPECT_EQ(read_loop_settings(path()), ready_record()) << "with a byte-order mark";
}

TEST_F(LoopSettingsFileTest, WriterWritesOneLineInRecordOrder) {
  Json r = default_loop_settings();
  r["rect"] = {0, 0, 800, 600};
  r["captures"]["open"] = capture(10, 20);
  r["captures"]["open"]["sample"] = colours(48);
  r["price"] = "250";
  r["confirm"] = false;
  r["sale_reference"] = {{"quantity", "1"},
                         {"price", "2\u00e9\U0001F600"},
                         {"quantity_mask", mask()},
                         {"price_mask", mask('0')}};
  write_loop_settings(path(), r);
  std::string samples;
  for (int i = 0; i < 48; ++i) samples += (i ? ", [" : "[") + std::to_string(i) + ", 0, 255]";
  EXPECT_EQ(read_file(path()),
            R"({"version": 1, "rect": [0, 0, 800, 600], "captures": {"open": {"point": [10, 20], )"
            R"("sample": [)" +
                samples +
                R"(]}}, "quantity": "1", "price": "250", "confirm": false, "sale_reference": )"
                R"({"quantity": "1", "price": "2\u00e9\ud83d\ude00", "quantity_mask": ")" +
                mask() + R"(", "price_mask": ")" + mask('0') + R"("}})");
  EXPECT_EQ(read_loop_settings(path()), r);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{std::string(LOOP_SETTINGS_FILE)});
}

TEST_F(LoopSettingsFileTest, WriterRefusesAboveTheCapAndKeepsTheOldFile) {
  write_file(path(), "old");
  Json r = default_loop_settings();
  const std::size_t base = loop_settings_bytes(r).size();
  // The reference's free texts let the record grow to any size.
  r["sale_reference"] = {
      {"quantity", ""}, {"price", ""}, {"quantity_mask", mask()}, {"price_mask", mask()}};
  const std::size_t with_ref = loop_settings_bytes(r).size();
  ASSERT_GT(with_ref, base);
  r["sale_reference"]["quantity"] = std::string(kLoopSettingsMaxBytes - with_ref, 'q');
  EXPECT_EQ(loop_settings_bytes(r).size(), kLoopSettingsMaxBytes);
  write_loop_settings(path(), r);
  EXPECT_EQ(read_file(path()).size(), kLoopSettingsMaxBytes);

  r["sale_reference"]["quantity"] = std::string(kLoopSettingsMaxBytes - with_ref + 1, 'q');
  try {
    write_loop_settings(path(), r);
    FAIL() << "a record one byte over the cap was written";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Relisting settings are too large.");
  }
  EXPECT_EQ(read_file(path()).size(), kLoopSettingsMaxBytes);
  EXPECT_EQ(dir_.entries().size(), 1u);
}

TEST_F(LoopSettingsFileTest, WriterValidatesFirstAndReportsOsErrors) {
  Json bad = default_loop_settings();
  bad["quantity"] = "0";
  EXPECT_THROW(write_loop_settings(path(), bad), ValueError);
  EXPECT_FALSE(std::filesystem::exists(path()));
  EXPECT_THROW(write_loop_settings(dir_ / "absent" / "x.json", default_loop_settings()), OsError);
}

}  // namespace
}  // namespace varn
