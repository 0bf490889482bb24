#include "recognition/owner_store.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "recognition/owner_text.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

using reference::blank_frame;
using reference::fill;
using reference::kButtonOrange;
using reference::OwnerStore;
using reference::OwnerStoreLayout;
using reference::render_owner_store;

constexpr Rgb kDark{30, 30, 30};

std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const NoUniqueOwnerStore& e) {
    return e.what();
  }
  return "(no error)";
}

const char kSentence[] =
    "No unique owner store found. Keep your own store window visible with Close Store and Sold "
    "Items.";

// --- owner_store_candidates ---------------------------------------------------------------------

TEST(OwnerStoreCandidates, BoxSizeBounds) {
  struct Case {
    int width, height;
    bool found;
  };
  // Box widths 71 to 221 (right - left 70 to 220), heights 9 to 41; the sampled run of a box
  // starting at column 100 covers samples 100 .. 100 + 4 * floor((width - 1) / 4).
  const Case cases[] = {{71, 20, false},   // samples 100..168: run 68
                        {73, 20, true},    // run 72, right - left 72
                        {221, 20, true},   // run 220
                        {222, 20, false},  // width test: right - left 221
                        {225, 20, false},  // run 224
                        {100, 8, false},   // bottom - top 7
                        {100, 9, true},   {100, 41, true}, {100, 42, false}};
  for (const Case& c : cases) {
    ScreenFrame f = blank_frame(500, 200, kDark);
    fill(f, {100, 60, c.width, c.height}, kButtonOrange);
    const auto boxes = owner_store_candidates(f);
    EXPECT_EQ(boxes.size(), c.found ? 1u : 0u) << c.width << "x" << c.height;
    if (c.found && !boxes.empty()) {
      EXPECT_EQ(boxes[0], (PanelBox{100, 60, c.width, c.height}));
    }
  }
}

TEST(OwnerStoreCandidates, RunsAtTheEdgesAndHoles) {
  // A run may start at column 0 and may touch the right edge.
  ScreenFrame edges = blank_frame(300, 100, kDark);
  fill(edges, {0, 10, 100, 20}, kButtonOrange);
  fill(edges, {200, 60, 100, 20}, kButtonOrange);
  EXPECT_EQ(owner_store_candidates(edges),
            (std::vector<PanelBox>{{0, 10, 100, 20}, {200, 60, 100, 20}}));
  // Two missed samples inside a run are bridged, the third ends it. The hole crosses every scan
  // row of the box but not row top + 2, where the width is measured.
  struct Case {
    int hole;  // dark columns from 149: samples 152, 156 (8) or 152, 156, 160 (12)
    bool found;
  };
  for (const Case c : {Case{8, true}, Case{12, false}}) {
    ScreenFrame f = blank_frame(400, 100, kDark);
    fill(f, {100, 64, 120, 16}, kButtonOrange);
    fill(f, {149, 64, c.hole, 2}, kDark);
    fill(f, {149, 67, c.hole, 13}, kDark);
    EXPECT_EQ(owner_store_candidates(f).size(), c.found ? 1u : 0u) << c.hole;
  }
}

TEST(OwnerStoreCandidates, LaterMeasurementsWithin11PixelsOnBothAxesAreDropped) {
  // A dark pixel in the probe column (left + 6) ends the first measurement's box above it and
  // starts the later rows' boxes below it: 11 rows further down (dropped) or 12 (kept).
  struct Case {
    int notch;
    std::vector<PanelBox> boxes;
  };
  for (const Case& c :
       {Case{30, {{100, 20, 120, 10}}}, Case{31, {{100, 20, 120, 11}, {100, 32, 120, 18}}}}) {
    ScreenFrame f = blank_frame(400, 120, kDark);
    fill(f, {100, 20, 120, 30}, kButtonOrange);
    fill(f, {106, c.notch, 1, 1}, kDark);
    EXPECT_EQ(owner_store_candidates(f), c.boxes) << c.notch;
  }
}

// --- detect_owner_store -------------------------------------------------------------------------

TEST(DetectOwnerStore, EachLabelSetGivesItsPoints) {
  struct Case {
    OwnerStore style;
    Point sold_from_label;  // sold - the label's top-left: round(w / 2), round(h / 2) at factor 1
  };
  for (const Case& c : {Case{OwnerStore::kFirst, {34, 5}}, Case{OwnerStore::kTextVariant, {34, 5}},
                        Case{OwnerStore::kReopened, {56, 8}}}) {
    ScreenFrame f = blank_frame(700, 450, kDark);
    const OwnerStoreLayout l = render_owner_store(c.style, 1.0, {120, 90}, f);
    const OwnerStoreMatch m = detect_owner_store(f);
    EXPECT_EQ(m.button,
              (Point{l.button.left + l.button.width / 2, l.button.top + l.button.height / 2}))
        << int(c.style);
    EXPECT_EQ(m.sold, (Point{l.sold.left + c.sold_from_label.x, l.sold.top + c.sold_from_label.y}))
        << int(c.style);
    EXPECT_EQ(m.score, 1.0);
  }
}

TEST(DetectOwnerStore, LaterSetsAreTriedWhenAnEarlierSetLacksAText) {
  // On the text variant's window the first set does not find both texts, so the second set's
  // scores make the match.
  const FeatureTables& t = feature_tables();
  ScreenFrame f = blank_frame(700, 450, kDark);
  const OwnerStoreLayout l = render_owner_store(OwnerStore::kTextVariant, 1.0, {120, 90}, f);
  const PanelBox& b = l.button;
  const double first_scale = b.width / 98.0;
  const bool first_has_both =
      match_owner_text(f, b.left, b.top, first_scale, t.reopen_features.at("button")) &&
      match_owner_text(f, b.left, b.top, first_scale, t.reopen_features.at("sold"));
  EXPECT_FALSE(first_has_both);
  const auto close = match_owner_text(f, b.left, b.top, 1.0, t.owner_text_variant.at("button"));
  const auto sold = match_owner_text(f, b.left, b.top, 1.0, t.owner_text_variant.at("sold"));
  ASSERT_TRUE(close && sold);
  EXPECT_EQ(detect_owner_store(f).score, std::min(close->score, sold->score));
}

TEST(DetectOwnerStore, ButtonsWiderThanTwiceTheReferenceArePassedOver) {
  // A store drawn at scale 2 has a 196-pixel button: s = 2.0 passes. One orange column more
  // makes it 197 wide, s above 2, and the box is passed over although both texts still match.
  const FeatureTables& t = feature_tables();
  ScreenFrame f = blank_frame(800, 600, kDark);
  const OwnerStoreLayout l = render_owner_store(OwnerStore::kFirst, 2.0, {100, 100}, f);
  ASSERT_EQ(l.button.width, 196);
  EXPECT_EQ(detect_owner_store(f).button,
            (Point{l.button.left + 98, l.button.top + l.button.height / 2}));
  fill(f, {l.button.left + 196, l.button.top, 1, l.button.height}, kButtonOrange);
  ASSERT_EQ(owner_store_candidates(f),
            (std::vector<PanelBox>{{l.button.left, l.button.top, 197, l.button.height}}));
  const double scale = 197 / 98.0;
  EXPECT_TRUE(
      match_owner_text(f, l.button.left, l.button.top, scale, t.reopen_features.at("button")));
  EXPECT_TRUE(
      match_owner_text(f, l.button.left, l.button.top, scale, t.reopen_features.at("sold")));
  EXPECT_EQ(error_of([&] { detect_owner_store(f); }), kSentence);
}

TEST(DetectOwnerStore, GreenCheckAboveTheButton) {
  ScreenFrame f = blank_frame(700, 450, kDark);
  const OwnerStoreLayout l = render_owner_store(OwnerStore::kFirst, 1.0, {120, 90}, f);
  // For a 98-pixel box at (left, top) the check reads (left + 6, top - 58).
  EXPECT_EQ(l.green, (Point{l.button.left + 6, l.button.top - 58}));
  ScreenFrame no_green = f;
  fill(no_green, {l.green.x, l.green.y, 1, 1}, {60, 70, 5});  // g > b + 65, but not g > r + 10
  EXPECT_EQ(error_of([&] { detect_owner_store(no_green); }), kSentence);
  // A store whose green mark would lie above the frame's top edge is skipped.
  ScreenFrame high = blank_frame(700, 450, kDark);
  render_owner_store(OwnerStore::kFirst, 1.0, {120, -110}, high);
  EXPECT_EQ(error_of([&] { detect_owner_store(high); }), kSentence);
}

TEST(DetectOwnerStore, NotExactlyOneStoreIsTheSentence) {
  ScreenFrame two = blank_frame(900, 450, kDark);
  render_owner_store(OwnerStore::kFirst, 1.0, {40, 90}, two);
  render_owner_store(OwnerStore::kReopened, 1.0, {460, 120}, two);
  EXPECT_EQ(error_of([&] { detect_owner_store(two); }), kSentence);
  EXPECT_EQ(error_of([&] { detect_owner_store(blank_frame(900, 450, kDark)); }), kSentence);
  EXPECT_EQ(error_of([&] { detect_owner_store(ScreenFrame{0, 0, {}}); }), kSentence);
  // A bare orange box of the right size is no store.
  ScreenFrame bare = blank_frame(900, 450, kDark);
  fill(bare, {300, 200, 98, 19}, kButtonOrange);
  fill(bare, {303, 139, 12, 12}, reference::kCoinGreen);
  EXPECT_THROW(detect_owner_store(bare), ValueError);
}

TEST(DetectOwnerStore, FoundOnTheSimulatedGameWindowThroughDesktopFrame) {
  testing::SimDesktop sim;
  constexpr Point kStoreAt{330, 240};  // in the game window
  sim.world.set_painter(sim.game, [](sim::Surface& content) {
    ScreenFrame f = blank_frame(content.width, content.height, {20, 40, 60});
    render_owner_store(OwnerStore::kFirst, 1.0, kStoreAt, f);
    content.bgra = f.bgra;
  });
  sim.world.invalidate(sim.game);
  const ScreenFrame frame = sim.desktop.frame(sim.game_id);
  const OwnerStoreMatch m = detect_owner_store(frame);
  const win32::RECT rect = testing::SimDesktop::kGameRect;
  const OwnerStoreLayout l = reference::owner_store_layout(
      OwnerStore::kFirst, 1.0, {kStoreAt.x + rect.left, kStoreAt.y + rect.top});
  EXPECT_EQ((Point{m.button.x + rect.left, m.button.y + rect.top}),
            (Point{l.button.left + 49, l.button.top + 9}));
  EXPECT_EQ((Point{m.sold.x + rect.left, m.sold.y + rect.top}),
            (Point{l.sold.left + 34, l.sold.top + 5}));
}

TEST(DetectOwnerStore, EarlyStopsAndByteReadsGiveThePlainResults) {
  const FeatureTables& t = feature_tables();
  std::uint64_t state = 7;
  auto next = [&](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  int found = 0;
  for (int round = 0; round < 12; ++round) {
    ScreenFrame f = blank_frame(640, 400, kDark);
    const auto l =
        render_owner_store(static_cast<OwnerStore>(round % 3), 1.0, {next(380), next(200)}, f);
    for (int i = next(300); i > 0; --i) {
      fill(f, {l.window.left + next(l.window.width), l.window.top + next(l.window.height), 1, 1},
           next(2) ? reference::kLabelCream : kButtonOrange);
    }
    auto detect = [&](ScanOptions options) -> std::optional<OwnerStoreMatch> {
      try {
        return detect_owner_store(f, t, options);
      } catch (const NoUniqueOwnerStore&) {
        return std::nullopt;
      }
    };
    const auto fast = detect({});
    EXPECT_EQ(fast, detect({.early_stop = false, .byte_path = false})) << round;
    found += fast.has_value();
  }
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 12);
}

}  // namespace
}  // namespace varn
