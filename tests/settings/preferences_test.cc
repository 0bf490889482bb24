#include "settings/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr const char* kDefaultLine =
    R"({"version": 1, "settings": {"rate": "3", "seconds": "20", "confirm_enter": true, )"
    R"("until_success": false, "auto_enabled": false, "retry_enabled": false, )"
    R"("store_name": "S", "close_escape": false}})";

Json defaults() {
  return Json::parse(R"({"rate": "3", "seconds": "20", "confirm_enter": true,
      "until_success": false, "auto_enabled": false, "retry_enabled": false,
      "store_name": "S", "close_escape": false})");
}

Json with(Json record, const std::string& key, Json value) {
  record[key] = std::move(value);
  return record;
}

std::string document(const std::string& settings) {
  return R"({"version": 1, "settings": )" + settings + "}";
}

// UTF-16 or UTF-32 bytes of ASCII text, optionally with a byte-order mark.
std::string widen(const std::string& ascii, int width, bool big_endian, bool bom) {
  std::string out;
  const auto put = [&](char32_t c) {
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (big_endian ? width - 1 - i : i);
      out.push_back(static_cast<char>((c >> shift) & 0xFF));
    }
  };
  if (bom) put(0xFEFF);
  for (char c : ascii) put(static_cast<unsigned char>(c));
  return out;
}

class PreferencesFile : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_ / "Varnlo Preferences.json"; }
  Json read_bytes(const std::string& bytes) {
    write_file(path(), bytes);
    return read_preferences(path());
  }
  TempDir dir_;
};

TEST_F(PreferencesFile, DefaultsAreTheTableInOrder) {
  EXPECT_EQ(preference_defaults(), defaults());
  EXPECT_EQ(preference_defaults().dump(), defaults().dump());  // same member order
  Json mine = read_preferences(path());                        // no file
  EXPECT_EQ(mine, defaults());
  mine["rate"] = "9";
  EXPECT_EQ(read_preferences(path())["rate"], "3");
}

TEST_F(PreferencesFile, AnyFaultGivesTheWholeDefaults) {
  const std::string all = defaults().dump();
  const std::vector<std::string> bad = {
      "",
      "{",
      "\xFF\xFE\xFD",
      "[1]",
      R"({"settings": )" + all + "}",
      R"({"version": 2, "settings": )" + all + "}",
      R"({"version": 1.0, "settings": )" + all + "}",
      R"({"version": true, "settings": )" + all + "}",
      R"({"version": 1})",
      R"({"version": 1, "settings": []})",
      document(R"({"rate": "4", "sotre_name": "X"})"),  // a misspelt key
      document(R"({"close_escape": "yes"})"),
      document(R"({"rate": "25"})"),
      document(R"({"auto_enabled": 1})"),
      document(R"({"rate": true})"),
      document(R"({"store_name": 5})"),
      document(R"({"store_name": ""})"),
  };
  for (const std::string& bytes : bad) {
    EXPECT_EQ(read_bytes(bytes), defaults()) << bytes;
  }
  std::filesystem::remove(path());
  std::filesystem::create_directory(path());  // a folder where the file should be
  EXPECT_EQ(read_preferences(path()), defaults());
}

TEST_F(PreferencesFile, MissingKeysTakeDefaultsAndOldMembersAreDropped) {
  EXPECT_EQ(read_bytes(document(R"({"store_name": "Shop", "rate": 2.5, "auto_enabled": true})")),
            with(with(with(defaults(), "store_name", "Shop"), "rate", 2.5), "auto_enabled", true));
  Json record = read_bytes(document(R"({"retry_enabled": true, "permit_keyboard": 17})"));
  EXPECT_EQ(record, with(defaults(), "retry_enabled", true));
  EXPECT_EQ(read_bytes(document(R"({"close_escape": true})")), defaults());
  EXPECT_EQ(read_bytes(document("{}")), defaults());
  // Other top-level members are ignored; the order stays the table's.
  record = read_bytes(R"({"extra": [], "settings": {"seconds": "7", "rate": "4"}, "version": 1})");
  EXPECT_EQ(record.dump(), with(with(defaults(), "rate", "4"), "seconds", "7").dump());
}

TEST_F(PreferencesFile, CapIsExactly4096Bytes) {
  std::string doc = document(R"({"store_name": "Cap"})");
  doc.insert(1, 4096 - doc.size(), ' ');
  ASSERT_EQ(doc.size(), 4096u);
  EXPECT_EQ(read_bytes(doc)["store_name"], "Cap");
  doc.insert(1, " ");
  EXPECT_EQ(read_bytes(doc), defaults());
}

TEST_F(PreferencesFile, ReadsEveryJsonEncoding) {
  const std::string doc = document(R"({"store_name": "Wide"})");
  const std::vector<std::string> encodings = {
      "\xEF\xBB\xBF" + doc,        widen(doc, 2, false, true),  widen(doc, 2, true, true),
      widen(doc, 2, false, false), widen(doc, 2, true, false),  widen(doc, 4, false, true),
      widen(doc, 4, true, false),  widen(doc, 4, false, false),
  };
  for (const std::string& bytes : encodings) {
    EXPECT_EQ(read_bytes(bytes)["store_name"], "Wide") << bytes.size();
  }
  std::string odd = widen(doc, 2, false, true);
  odd.pop_back();
  EXPECT_EQ(read_bytes(odd), defaults());
  EXPECT_EQ(read_bytes(widen("\"", 2, true, true) + std::string("\xD8\x00", 2)), defaults());
}

TEST(ValidatePreferences, ChecksRunInOrder) {
  struct Case {
    Json values;
    const char* message;
  };
  Json missing = defaults();
  missing.erase("close_escape");
  const Case cases[] = {
      {Json::array(), "Invalid preference fields."},
      {missing, "Invalid preference fields."},
      {with(defaults(), "permit_keyboard", false), "Invalid preference fields."},
      {with(with(defaults(), "rate", "25"), "auto_enabled", 1),
       "Use 1–20 double-click attempts per second."},
      {with(defaults(), "seconds", "0"), "Use a time limit of 1–120 seconds."},
      {with(with(defaults(), "until_success", "yes"), "store_name", 5),
       "Invalid preference switch."},
      {with(defaults(), "close_escape", nullptr), "Invalid preference switch."},
      {with(defaults(), "store_name", 5), "Invalid store name."},
      {with(defaults(), "store_name", ""), "Enter a store name with 1–40 visible characters."},
  };
  for (const Case& c : cases) {
    try {
      validate_preferences(c.values);
      ADD_FAILURE() << "accepted " << c.values.dump();
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.values.dump();
    }
  }
  EXPECT_THROW(validate_preferences(with(defaults(), "rate", "abc")), ValueError);
  EXPECT_THROW(validate_preferences(with(defaults(), "rate", nullptr)), TypeError);
}

TEST(ValidatePreferences, KeepsValuesAsGivenAndClearsCloseEscape) {
  Json values = Json::parse(R"({"store_name": "  Spaced  ", "close_escape": true, "rate": 2.5,
      "seconds": " 20 ", "confirm_enter": false, "until_success": true, "auto_enabled": true,
      "retry_enabled": true})");
  const Json out = validate_preferences(values);
  EXPECT_EQ(out.dump(), with(values, "close_escape", false).dump());  // given order kept
  EXPECT_EQ(values["close_escape"], true);                            // input untouched
}

TEST_F(PreferencesFile, WritesTheDefaultLineByteForByte) {
  write_preferences(path(), defaults());
  const std::string bytes = read_file(path());
  EXPECT_EQ(bytes, kDefaultLine);
  EXPECT_EQ(bytes.size(), 194u);
  EXPECT_EQ(read_preferences(path()), defaults());
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Preferences.json"});
}

TEST_F(PreferencesFile, WritesValidatedValues) {
  write_preferences(path(),
                    with(with(defaults(), "close_escape", true), "store_name", " Caf\u00E9 "));
  EXPECT_EQ(read_file(path()),
            R"({"version": 1, "settings": {"rate": "3", "seconds": "20", "confirm_enter": true, )"
            R"("until_success": false, "auto_enabled": false, "retry_enabled": false, )"
            R"("store_name": " Caf\u00e9 ", "close_escape": false}})");
  EXPECT_EQ(read_preferences(path())["store_name"], " Caf\u00E9 ");
}

TEST_F(PreferencesFile, RefusedWritesLeaveTheOldFile) {
  write_file(path(), "old bytes");
  const std::string padded = std::string(2100, ' ') + "3" + std::string(2100, ' ');
  ASSERT_NO_THROW(validate_preferences(with(defaults(), "rate", padded)));
  struct Case {
    Json values;
    const char* message;
  };
  Json missing = defaults();
  missing.erase("close_escape");
  const Case cases[] = {
      {with(defaults(), "rate", "25"), "Use 1–20 double-click attempts per second."},
      {with(defaults(), "permit_keyboard", true), "Invalid preference fields."},
      {missing, "Invalid preference fields."},
      {with(defaults(), "rate", padded), "Preferences too large."},
  };
  for (const Case& c : cases) {
    try {
      write_preferences(path(), c.values);
      ADD_FAILURE() << "written";
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(read_file(path()), "old bytes");
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Preferences.json"});
  }
}

TEST_F(PreferencesFile, WritesUpTo4096Bytes) {
  const std::string line = kDefaultLine;
  // Grow the rate text with blanks until the line is exactly 4096 bytes, then one more.
  const std::string rate = std::string(4096 - line.size(), ' ') + "3";
  write_preferences(path(), with(defaults(), "rate", rate));
  EXPECT_EQ(read_file(path()).size(), 4096u);
  EXPECT_EQ(read_preferences(path())["rate"], rate);
  EXPECT_THROW(write_preferences(path(), with(defaults(), "rate", " " + rate)), ValueError);
}

TEST_F(PreferencesFile, MissingFolderIsAnOsErrorAndLeavesNothing) {
  EXPECT_THROW(write_preferences(dir_ / "absent" / "Varnlo Preferences.json", defaults()), OsError);
  EXPECT_TRUE(dir_.entries().empty());
}

}  // namespace
}  // namespace varn
