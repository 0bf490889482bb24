#include "recognition/owner_text.h"

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "recognition/feature_tables.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"

namespace varn {
namespace {

using reference::blank_frame;
using reference::fill;
using reference::kLabelCream;

// A feature of n on points three pixels apart on row 0 and 100 off points on row 1 between them,
// so only the exact try reads the painted on points.
TextFeature spaced(int n) {
  TextFeature f;
  f.width = 300;
  f.height = 2;
  f.offset = {0, 0};
  f.panel_width = 100;
  for (int i = 0; i < n; ++i) f.on.push_back({3 * i, 0});
  for (int i = 0; i < 100; ++i) f.off.push_back({3 * i + 1, 1});
  return f;
}

TEST(MatchOwnerText, RatioOfExactly085Passes) {
  struct Case {
    int on_points, misses;
    bool found;
  };
  for (const Case& c :
       {Case{100, 15, true}, Case{100, 16, false}, Case{79, 11, true}, Case{79, 12, false}}) {
    const TextFeature f = spaced(c.on_points);
    ScreenFrame frame = blank_frame(400, 60);
    for (int i = c.misses; i < c.on_points; ++i) fill(frame, {20 + 3 * i, 30, 1, 1}, kLabelCream);
    for (bool early_stop : {true, false}) {
      for (bool byte_path : {true, false}) {
        const auto m = match_owner_text(frame, 20, 30, 1.0, f, {early_stop, byte_path});
        ASSERT_EQ(m.has_value(), c.found) << c.on_points << " " << c.misses;
        if (m) {
          EXPECT_EQ(m->x, 20);
          EXPECT_EQ(m->y, 30);
          EXPECT_EQ(m->factor, 1.0);
          EXPECT_EQ(m->score, (static_cast<double>(c.on_points - c.misses) / c.on_points + 1) / 2);
        }
      }
    }
  }
}

TEST(MatchOwnerText, MissBudgetsMatchTheRatio) {
  EXPECT_EQ(miss_budget(79, 0.85), 11);
  EXPECT_EQ(miss_budget(90, 0.85), 13);
  EXPECT_EQ(miss_budget(100, 0.85), 15);
  EXPECT_EQ(miss_budget(160, 0.85), 24);
  EXPECT_EQ(miss_budget(160, 0.9), 16);
  EXPECT_EQ(miss_budget(100, 0.9), 10);
}

TEST(MatchOwnerText, EqualScoresKeepTheFirstTry) {
  // Two identical copies of the text, one pixel apart vertically: the upper one is tried first.
  TextFeature f;
  f.width = 3;
  f.height = 1;
  f.offset = {10, 10};
  f.on = {{0, 0}, {2, 0}};
  f.off = {{1, 0}};
  ScreenFrame frame = blank_frame(100, 100);
  for (int y : {58, 60}) {
    fill(frame, {60, y, 1, 1}, kLabelCream);
    fill(frame, {62, y, 1, 1}, kLabelCream);
  }
  const auto m = match_owner_text(frame, 50, 49, 1.0, f);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->y, 58);
  EXPECT_EQ(m->x, 60);
  EXPECT_EQ(m->factor, 0.985);  // the smallest factor reads the same two pixels
}

TEST(MatchOwnerText, PointsOutsideTheFrameReadBlack) {
  // The text box reaches past the right edge: its on points there miss, its off points there
  // count as hits, and the byte path is never used for it.
  TextFeature f = spaced(20);
  f.off.resize(20);
  ScreenFrame frame = blank_frame(50, 10);
  for (int i = 0; i < 20; ++i) fill(frame, {3 * i, 4, 1, 1}, kLabelCream);  // x 0..57: 17 inside
  const auto m = match_owner_text(frame, 0, 4, 1.0, f, {.early_stop = true, .byte_path = true});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->score, (17.0 / 20 + 1) / 2);
  EXPECT_EQ(m, match_owner_text(frame, 0, 4, 1.0, f, {.early_stop = false, .byte_path = false}));
}

TEST(MatchOwnerText, BytePathAndGeneralPathAgreeOnSeededFrames) {
  // Store windows at assorted places, partly outside the frame, with label-coloured and orange
  // specks; every label set's texts tried at every candidate-like anchor near the button.
  const FeatureTables& t = feature_tables();
  std::uint64_t state = 99;
  auto next = [&](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  const reference::OwnerStore styles[] = {reference::OwnerStore::kFirst,
                                          reference::OwnerStore::kTextVariant,
                                          reference::OwnerStore::kReopened};
  int matches = 0, tries = 0;
  for (int round = 0; round < 18; ++round) {
    ScreenFrame frame = blank_frame(420, 260);
    const auto l = reference::render_owner_store(styles[round % 3], 1.0 + 0.05 * next(3),
                                                 {next(300) - 150, next(180) - 120}, frame);
    for (int i = next(600); i > 0; --i) {
      fill(frame, {next(420), next(260), 1 + next(3), 1},
           next(2) ? kLabelCream : reference::kButtonOrange);
    }
    for (const FeatureMap* set :
         {&t.reopen_features, &t.owner_text_variant, &t.owner_reopened_variant}) {
      for (const char* key : {"button", "sold"}) {
        const TextFeature& r = set->at(key);
        const int left = l.button.left + next(5) - 2, top = l.button.top + next(5) - 2;
        const double scale = l.button.width / static_cast<double>(set->at("button").panel_width);
        const auto fast = match_owner_text(frame, left, top, scale, r);
        const auto general = match_owner_text(frame, left, top, scale, r, {false, false});
        EXPECT_EQ(fast, general) << "round " << round << " " << key;
        matches += fast.has_value();
        ++tries;
      }
    }
  }
  EXPECT_GT(matches, 0);
  EXPECT_LT(matches, tries);
}

}  // namespace
}  // namespace varn
