#include "settings/dialog_captures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr WindowRect kRect{100, 50, 900, 650};

// Ten light colours on a dark panel: distinctive.
PatchSample distinct_sample() {
  PatchSample s(48, Rgb{20, 20, 30});
  for (int i = 0; i < 10; ++i) s[static_cast<std::size_t>(i)] = Rgb{230, 220, 200 + i};
  return s;
}

DialogCalibration name_cal() {
  DialogCalibration c;
  c.header = Point{400, 200};
  c.sample = distinct_sample();
  c.field = Point{410, 260};
  c.ok = Point{450, 320};
  return c;
}

DialogCalibration retry_cal() {
  DialogCalibration c;
  c.header = Point{500, 300};
  c.sample = distinct_sample();
  c.ok = Point{520, 380};
  return c;
}

class DialogCapturesTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_ / "Varnlo Dialogs.json"; }
  // The valid file of name_cal and retry_cal at kRect, changed by `edit`.
  void write_edited(const std::function<void(Json&)>& edit) {
    Json doc = Json::parse(dialog_captures_text(kRect, name_cal(), retry_cal()));
    edit(doc);
    write_file(file(), write_json_line(doc));
  }
  std::optional<DialogCaptures> read() const { return read_dialog_captures(file(), kRect); }

  TempDir dir_;
};

TEST_F(DialogCapturesTest, WritesOneLineInFieldOrder) {
  EXPECT_EQ(dialog_captures_text(kRect, {}, {}),
            "{\"format\": \"varnlo-dialogs\", \"version\": 1, \"rect\": [100, 50, 900, 650], "
            "\"name\": {}, \"retry\": {}}");
  EXPECT_THAT(dialog_captures_text(kRect, retry_cal(), {}),
              ::testing::StartsWith("{\"format\": \"varnlo-dialogs\", \"version\": 1, \"rect\": "
                                    "[100, 50, 900, 650], \"name\": {\"header\": [500, 300], "
                                    "\"sample\": [[230, 220, 200], [230, 220, 201], "));
  EXPECT_THAT(dialog_captures_text(kRect, retry_cal(), {}),
              ::testing::EndsWith("[20, 20, 30]], \"ok\": [520, 380]}, \"retry\": {}}"));
}

TEST_F(DialogCapturesTest, ReadsBackWhatWasWrittenAtTheSameRect) {
  write_dialog_captures(file(), kRect, name_cal(), retry_cal());
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Dialogs.json"});
  EXPECT_EQ(read(), (DialogCaptures{name_cal(), retry_cal()}));
}

TEST_F(DialogCapturesTest, FollowsAWindowThatMovedAtTheSameSize) {
  write_dialog_captures(file(), kRect, name_cal(), retry_cal());
  const auto moved = read_dialog_captures(file(), WindowRect{200, 30, 1000, 630});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->name.header, (Point{500, 180}));
  EXPECT_EQ(moved->name.field, (Point{510, 240}));
  EXPECT_EQ(moved->name.ok, (Point{550, 300}));
  EXPECT_EQ(moved->retry.header, (Point{600, 280}));
  EXPECT_EQ(moved->retry.ok, (Point{620, 360}));
  EXPECT_FALSE(moved->retry.field);
  EXPECT_EQ(moved->name.sample, distinct_sample());
}

TEST_F(DialogCapturesTest, AnotherSizeGivesNoneEvenWhenNothingIsSaved) {
  write_dialog_captures(file(), kRect, {}, {});
  EXPECT_EQ(read(), (DialogCaptures{}));
  EXPECT_EQ(read_dialog_captures(file(), WindowRect{100, 50, 901, 650}), std::nullopt);
  EXPECT_EQ(read_dialog_captures(file(), WindowRect{100, 50, 900, 651}), std::nullopt);
}

TEST_F(DialogCapturesTest, EmptyLikeValuesMeanNothingSaved) {
  for (const char* empty : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"}) {
    write_edited([&](Json& doc) { doc["name"] = Json::parse(empty); });
    EXPECT_EQ(read(), (DialogCaptures{{}, retry_cal()})) << empty;
  }
  write_edited([](Json& doc) { doc.erase("name"); });
  EXPECT_EQ(read(), (DialogCaptures{{}, retry_cal()}));
}

TEST_F(DialogCapturesTest, AcceptsEdgesAndUnknownMembers) {
  write_edited([](Json& doc) {
    doc["name"]["header"] = Json::array({100, 50});   // the left and top edges are inside
    doc["name"]["ok"] = Json::array({899, 649});      // the last pixel inside
    doc["retry"]["field"] = Json::array({510, 310});  // a popup field is tested and moved alike
    doc["retry"]["score"] = 0.9;
    doc["saved_by"] = "older program";
  });
  const auto captures = read_dialog_captures(file(), WindowRect{110, 60, 910, 660});
  ASSERT_TRUE(captures);
  EXPECT_EQ(captures->name.header, (Point{110, 60}));
  EXPECT_EQ(captures->name.ok, (Point{909, 659}));
  EXPECT_EQ(captures->retry.field, (Point{520, 320}));
}

TEST_F(DialogCapturesTest, AnyFaultGivesNoCapturesAtAll) {
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
  };
  const auto set = [](const char* kind, const char* key, const char* value) {
    return [=](Json& doc) { doc[kind][key] = Json::parse(value); };
  };
  const Case cases[] = {
      {"top-level list", [](Json& doc) { doc = Json::array({doc}); }},
      {"other format", [](Json& doc) { doc["format"] = "varnlo-loop"; }},
      {"no format", [](Json& doc) { doc.erase("format"); }},
      {"version 2", [](Json& doc) { doc["version"] = 2; }},
      {"version text", [](Json& doc) { doc["version"] = "1"; }},
      {"version true", [](Json& doc) { doc["version"] = true; }},
      {"no rect", [](Json& doc) { doc.erase("rect"); }},
      {"rect of reals", [](Json& doc) { doc["rect"] = Json::parse("[100.0, 50, 900, 650]"); }},
      // Read modulo 2^32 this would be kRect itself.
      {"rect beyond int",
       [](Json& doc) { doc["rect"] = Json::parse("[4294967396, 50, 4294968196, 650]"); }},
      {"x at right edge", set("name", "header", "[900, 200]")},
      {"y at bottom edge", set("name", "field", "[400, 650]")},
      {"x left of rect", set("retry", "ok", "[99, 300]")},
      {"real coordinate", set("name", "header", "[10.0, 20]")},
      {"boolean coordinate", set("name", "header", "[true, 200]")},
      {"three coordinates", set("name", "header", "[400, 200, 30]")},
      {"null ok", set("retry", "ok", "null")},
      {"huge coordinate", set("name", "ok", "[4294967696, 200]")},
      {"no sample", [](Json& doc) { doc["name"].erase("sample"); }},
      {"no header", [](Json& doc) { doc["retry"].erase("header"); }},
      {"47 colours", [](Json& doc) { doc["name"]["sample"].erase(0); }},
      {"49 colours",
       [](Json& doc) {
         doc["name"]["sample"].push_back({1, 2, 3});
       }},
      {"channel 256", [](Json& doc) { doc["retry"]["sample"][5] = Json::parse("[256, 0, 0]"); }},
      {"channel -1", [](Json& doc) { doc["retry"]["sample"][5] = Json::parse("[-1, 0, 0]"); }},
      {"two channels", [](Json& doc) { doc["retry"]["sample"][5] = Json::parse("[0, 0]"); }},
      {"boolean channel",
       [](Json& doc) { doc["retry"]["sample"][5] = Json::parse("[false, 0, 0]"); }},
      {"plain sample",
       [](Json& doc) {
         doc["retry"]["sample"] = Json(std::vector<Json>(48, {9, 9, 9}));
       }},
      {"text calibration", [](Json& doc) { doc["retry"] = "saved"; }},
      {"list calibration", [](Json& doc) { doc["name"] = Json::array({1}); }},
      {"number calibration", [](Json& doc) { doc["name"] = 1; }},
  };
  for (const Case& c : cases) {
    write_edited(c.edit);
    EXPECT_EQ(read(), std::nullopt) << c.what;
  }
}

TEST_F(DialogCapturesTest, UnreadableFilesGiveNone) {
  EXPECT_EQ(read(), std::nullopt);  // missing
  for (const char* text : {"", "{", "nul", "[1, 2]", "\"varnlo-dialogs\""}) {
    write_file(file(), text);
    EXPECT_EQ(read(), std::nullopt) << text;
  }
  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_EQ(read_dialog_captures(dir_ / "folder", kRect), std::nullopt);
}

TEST_F(DialogCapturesTest, ReadsAFileOfExactlyTheCapButNotOneByteMore) {
  const std::string text = dialog_captures_text(kRect, name_cal(), retry_cal());
  ASSERT_LT(text.size(), kDialogCapturesMaxBytes);
  write_file(file(), text + std::string(kDialogCapturesMaxBytes - text.size(), ' '));
  EXPECT_TRUE(read());
  write_file(file(), text + std::string(kDialogCapturesMaxBytes - text.size() + 1, ' '));
  EXPECT_EQ(read(), std::nullopt);
}

TEST_F(DialogCapturesTest, ReadsAByteOrderMarkAndUtf16) {
  const std::string text = dialog_captures_text(kRect, name_cal(), {});
  write_file(file(), "\xEF\xBB\xBF" + text);
  EXPECT_EQ(read(), (DialogCaptures{name_cal(), {}}));
  std::string wide = "\xFF\xFE";
  for (char c : text) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  write_file(file(), wide);
  EXPECT_EQ(read(), (DialogCaptures{name_cal(), {}}));
}

// A calibration whose file text is exactly `size` bytes: padding colours, some widened to two
// digits, fill the gap (the writer checks nothing).
DialogCalibration calibration_for_size(std::size_t size) {
  DialogCalibration cal;
  cal.header = Point{1, 1};
  cal.sample.push_back(Rgb{0, 0, 0});
  std::size_t length = dialog_captures_text(kRect, cal, {}).size();
  while (length + 11 <= size) {  // each further colour adds ", [0, 0, 0]"
    cal.sample.push_back(Rgb{0, 0, 0});
    length += 11;
  }
  for (Rgb& c : cal.sample) {
    for (int* channel : {&c.r, &c.g, &c.b}) {
      if (length == size) return cal;
      *channel = 10;
      ++length;
    }
  }
  return cal;
}

TEST_F(DialogCapturesTest, WriterRefusesMoreThanTheCapBeforeTouchingTheFolder) {
  const DialogCalibration at_cap = calibration_for_size(kDialogCapturesMaxBytes);
  ASSERT_EQ(dialog_captures_text(kRect, at_cap, {}).size(), kDialogCapturesMaxBytes);
  write_dialog_captures(file(), kRect, at_cap, {});
  EXPECT_EQ(std::filesystem::file_size(file()), kDialogCapturesMaxBytes);

  const std::string before = read_file(file());
  const DialogCalibration over = calibration_for_size(kDialogCapturesMaxBytes + 1);
  ASSERT_EQ(dialog_captures_text(kRect, over, {}).size(), kDialogCapturesMaxBytes + 1);
  try {
    write_dialog_captures(file(), kRect, over, {});
    ADD_FAILURE() << "no error";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Dialog captures exceed the settings size limit.");
  }
  EXPECT_EQ(read_file(file()), before);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Dialogs.json"});
}

TEST_F(DialogCapturesTest, AFailingReplaceLeavesNoTemporaryFile) {
  // A folder in the file's place cannot be replaced by a file.
  std::filesystem::create_directories(file() / "kept");
  EXPECT_THROW(write_dialog_captures(file(), kRect, name_cal(), retry_cal()), OsError);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Dialogs.json"});
  EXPECT_TRUE(std::filesystem::is_directory(file() / "kept"));

  EXPECT_THROW(write_dialog_captures(dir_ / "missing" / "Varnlo Dialogs.json", kRect, {}, {}),
               OsError);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST(CaptureIndicators, FollowTheTargetBindingAndContents) {
  const Target target(WindowIdentity{0x10, 42}, Point{300, 300}, kRect);
  const CalibrationBinding bound{target.identity(), target.rect()};
  const CalibrationBinding other_rect{target.identity(), WindowRect{0, 0, 800, 600}};
  const CalibrationBinding other_window{WindowIdentity{0x11, 42}, kRect};
  DialogCalibration header_only = retry_cal();
  header_only.ok.reset();
  DialogCalibration no_sample = name_cal();
  no_sample.sample.clear();

  struct Case {
    const char* what;
    std::optional<Target> target;
    DialogCalibration name;
    std::optional<CalibrationBinding> name_target;
    DialogCalibration retry;
    std::optional<CalibrationBinding> retry_target;
    bool window_valid;
    CaptureIndicators expected;
  };
  const Case cases[] = {
      {"no target", std::nullopt, name_cal(), bound, retry_cal(), bound, true, {}},
      {"window gone", target, name_cal(), bound, retry_cal(), bound, false, {}},
      {"all ready",
       target,
       name_cal(),
       bound,
       retry_cal(),
       bound,
       true,
       {true, true, true, true, true, true}},
      {"nothing captured", target, {}, std::nullopt, {}, std::nullopt, true, {true}},
      {"other rect",
       target,
       name_cal(),
       other_rect,
       retry_cal(),
       bound,
       true,
       {true, false, false, false, true, true}},
      {"other window",
       target,
       name_cal(),
       bound,
       retry_cal(),
       other_window,
       true,
       {true, true, true, true, false, false}},
      {"no binding",
       target,
       name_cal(),
       std::nullopt,
       header_only,
       bound,
       true,
       {true, false, false, false, true, false}},
      {"empty sample",
       target,
       no_sample,
       bound,
       retry_cal(),
       bound,
       true,
       {true, false, false, false, true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture_indicators(c.target, c.name, c.name_target, c.retry, c.retry_target,
                                 c.window_valid),
              c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace varn
