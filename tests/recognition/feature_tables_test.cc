// The shipped feature tables against what the recognisers are promised: every record's scalars,
// counts, spans, orders and first points, the invariants of the point lists, and the whole title
// mask of the TO SELL dialog.
#include "recognition/feature_tables.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "recognition/table_text.h"

namespace varn {
namespace {

struct Span {
  int x0, x1, y0, y1;
};

struct Expected {
  const char* table;
  const char* key;  // "" for the one-record table
  int width, height;
  Point offset;
  int panel_width;
  std::optional<Point> ok_offset, field_offset;
  std::optional<HeightRange> height_range;
  std::size_t on, off;
  Span on_span, off_span;
  bool row_major;
  std::vector<Point> on_first, off_first;
};

const std::vector<Expected>& expected() {
  static const std::vector<Expected> all = {
      {"DIALOG_FEATURES",
       "name",
       407,
       23,
       {22, 31},
       518,
       Point{368, 183},
       Point{257, 91},
       std::nullopt,
       160,
       100,
       {0, 401, 0, 18},
       {2, 405, 0, 22},
       true,
       {{0, 0}, {8, 0}, {7, 1}, {158, 1}, {17, 2}},
       {{9, 0}, {88, 0}, {169, 0}, {249, 0}, {329, 0}}},
      {"DIALOG_FEATURES",
       "retry",
       282,
       20,
       {116, 36},
       518,
       Point{472, 136},
       std::nullopt,
       std::nullopt,
       160,
       100,
       {0, 281, 0, 16},
       {1, 281, 0, 19},
       true,
       {{0, 0}, {193, 0}, {91, 1}, {1, 2}, {92, 2}},
       {{1, 0}, {49, 0}, {100, 0}, {148, 0}, {198, 0}}},
      {"REOPEN_FEATURES",
       "close",
       231,
       28,
       {43, 27},
       323,
       Point{229, 111},
       std::nullopt,
       std::nullopt,
       100,
       100,
       {0, 229, 0, 27},
       {0, 226, 0, 27},
       true,
       {},
       {}},
      {"REOPEN_FEATURES",
       "button",
       68,
       9,
       {17, 4},
       98,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       79,
       100,
       {0, 67, 0, 8},
       {0, 67, 0, 8},
       true,
       {},
       {}},
      {"REOPEN_FEATURES",
       "sold",
       69,
       10,
       {15, -63},
       98,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       100,
       100,
       {1, 68, 0, 9},
       {0, 68, 0, 9},
       true,
       {{2, 0}, {3, 0}, {10, 0}, {12, 0}, {22, 0}},
       {{0, 0}, {7, 0}, {15, 0}, {21, 0}, {31, 0}}},
      {"OWNER_TEXT_VARIANT",
       "button",
       68,
       9,
       {17, 5},
       99,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       90,
       100,
       {0, 67, 0, 8},
       {0, 65, 0, 8},
       false,
       {},
       {}},
      {"OWNER_TEXT_VARIANT",
       "sold",
       69,
       10,
       {15, -62},
       99,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       100,
       100,
       {0, 68, 0, 9},
       {0, 68, 0, 9},
       false,
       {},
       {}},
      {"CLOSE_TEXT_VARIANT",
       "",
       375,
       45,
       {60, 42},
       504,
       Point{360, 176},
       std::nullopt,
       HeightRange{110, 170},
       160,
       160,
       {1, 372, 0, 44},
       {3, 371, 2, 44},
       false,
       {},
       {}},
      {"OWNER_REOPENED_VARIANT",
       "button",
       127,
       14,
       {14, 9},
       157,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       160,
       160,
       {0, 126, 0, 13},
       {2, 126, 0, 13},
       false,
       {},
       {}},
      {"OWNER_REOPENED_VARIANT",
       "sold",
       111,
       15,
       {24, -98},
       157,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       160,
       160,
       {0, 110, 0, 14},
       {0, 110, 0, 14},
       false,
       {},
       {}},
  };
  return all;
}

const TextFeature& lookup(const FeatureTables& t, const Expected& e) {
  const std::string table = e.table;
  if (table == "CLOSE_TEXT_VARIANT") return *t.close_text_variant;
  const FeatureMap& map = table == "DIALOG_FEATURES"      ? t.dialog_features
                          : table == "REOPEN_FEATURES"    ? t.reopen_features
                          : table == "OWNER_TEXT_VARIANT" ? t.owner_text_variant
                                                          : t.owner_reopened_variant;
  return map.at(e.key);
}

Span span_of(const std::vector<Point>& points) {
  Span s{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const Point& p : points) {
    s.x0 = std::min(s.x0, p.x);
    s.x1 = std::max(s.x1, p.x);
    s.y0 = std::min(s.y0, p.y);
    s.y1 = std::max(s.y1, p.y);
  }
  return s;
}

bool row_major(const std::vector<Point>& points) {
  return std::is_sorted(points.begin(), points.end(),
                        [](Point a, Point b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
}

void expect_span(const std::vector<Point>& points, const Span& want, const std::string& what) {
  const Span got = span_of(points);
  EXPECT_EQ(got.x0, want.x0) << what;
  EXPECT_EQ(got.x1, want.x1) << what;
  EXPECT_EQ(got.y0, want.y0) << what;
  EXPECT_EQ(got.y1, want.y1) << what;
}

TEST(FeatureTables, EveryRecordHasItsStatedShape) {
  const FeatureTables& t = feature_tables();
  for (const Expected& e : expected()) {
    const std::string what = std::string(e.table) + " " + e.key;
    const TextFeature& f = lookup(t, e);
    EXPECT_EQ(f.width, e.width) << what;
    EXPECT_EQ(f.height, e.height) << what;
    EXPECT_EQ(f.offset, e.offset) << what;
    EXPECT_EQ(f.panel_width, e.panel_width) << what;
    EXPECT_EQ(f.ok_offset, e.ok_offset) << what;
    EXPECT_EQ(f.field_offset, e.field_offset) << what;
    EXPECT_EQ(f.height_range, e.height_range) << what;
    ASSERT_EQ(f.on.size(), e.on) << what;
    ASSERT_EQ(f.off.size(), e.off) << what;
    expect_span(f.on, e.on_span, what + " on");
    expect_span(f.off, e.off_span, what + " off");
    EXPECT_EQ(row_major(f.on), e.row_major) << what << " on";
    EXPECT_EQ(row_major(f.off), e.row_major) << what << " off";
    EXPECT_TRUE(std::equal(e.on_first.begin(), e.on_first.end(), f.on.begin())) << what;
    EXPECT_TRUE(std::equal(e.off_first.begin(), e.off_first.end(), f.off.begin())) << what;
  }
}

TEST(FeatureTables, PointListsAreInsideTheirBoxDistinctAndDisjoint) {
  const FeatureTables& t = feature_tables();
  std::size_t total = 0;
  for (const Expected& e : expected()) {
    const std::string what = std::string(e.table) + " " + e.key;
    const TextFeature& f = lookup(t, e);
    std::set<std::pair<int, int>> on, off;
    for (const Point& p : f.on) on.insert({p.x, p.y});
    for (const Point& p : f.off) off.insert({p.x, p.y});
    EXPECT_EQ(on.size(), f.on.size()) << what << ": a repeated on point";
    EXPECT_EQ(off.size(), f.off.size()) << what << ": a repeated off point";
    for (const auto& p : on) EXPECT_FALSE(off.count(p)) << what << ": in both lists";
    for (const auto* list : {&f.on, &f.off}) {
      for (const Point& p : *list) {
        EXPECT_TRUE(p.x >= 0 && p.x < f.width && p.y >= 0 && p.y < f.height) << what;
      }
    }
    total += f.on.size() + f.off.size();
  }
  EXPECT_EQ(total, 2449u);
}

TEST(FeatureTables, MembersSharedRecordAndLabelSets) {
  const FeatureTables& t = feature_tables();
  auto names = [](const FeatureMap& m) {
    std::vector<std::string> out;
    for (const auto& e : m) out.push_back(e.name);
    return out;
  };
  EXPECT_EQ(names(t.dialog_features), (std::vector<std::string>{"name", "retry", "close"}));
  EXPECT_EQ(names(t.reopen_features), (std::vector<std::string>{"close", "button", "sold"}));
  EXPECT_EQ(names(t.owner_text_variant), (std::vector<std::string>{"button", "sold"}));
  EXPECT_EQ(names(t.owner_reopened_variant), (std::vector<std::string>{"button", "sold"}));
  // One object in both tables, not an equal copy.
  EXPECT_EQ(t.dialog_features.find_ref("close")->get(), t.reopen_features.find_ref("close")->get());
  EXPECT_FALSE(t.reopen_features.at("close").height_range);
  for (const FeatureMap* set :
       {&t.reopen_features, &t.owner_text_variant, &t.owner_reopened_variant}) {
    EXPECT_EQ(set->at("button").panel_width, set->at("sold").panel_width);
  }
}

TEST(FeatureTables, TheCloseVariantDocumentIsOneRecord) {
  const Json doc =
      decode_table_text("CLOSE_TEXT_VARIANT", shipped_feature_table_texts().close_text_variant);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"height", "height_range", "off", "offset", "ok_offset",
                                            "on", "panel_width", "width"}));
}

TEST(FeatureTables, EachDocumentIsCompactAndUnder5000Bytes) {
  const FeatureTableTexts& texts = shipped_feature_table_texts();
  for (std::string_view text :
       {texts.dialog_features, texts.reopen_features, texts.owner_text_variant,
        texts.close_text_variant, texts.owner_reopened_variant, texts.sale_title}) {
    const std::string doc = inflate_zlib(*decode_base64(text), 1 << 16);
    EXPECT_LT(doc.size(), 5000u);
    EXPECT_EQ(doc.find_first_of(" \n\t"), std::string::npos);
  }
}

TEST(FeatureTables, SaleTitleIsTheWholeGrid) {
  const char* const grid[] = {
      "........................................................",
      "........................................................",
      "........................................................",
      "..######....###.........#####..#######..#......#........",
      "..######....###.........#####..#######..#......#........",
      "....##....#.....#......#.......##.......#......#........",
      "....##....#.....#.......####...######...#......#........",
      "....##....#.....#..............##.......#......#........",
      "....##....#.....#...........#..##.......#......#........",
      "....##.....#####.......#####...#######..#####..#####....",
      "........................................................",
      "........................................................",
  };
  CellMask want;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 56; ++x) (grid[y][x] == '#' ? want.on : want.off).push_back({x, y});
  }
  const CellMask& mask = feature_tables().sale_title;
  EXPECT_EQ(mask.on.size(), 117u);
  EXPECT_EQ(mask.off.size(), 555u);
  EXPECT_EQ(mask, want);
}

}  // namespace
}  // namespace varn
