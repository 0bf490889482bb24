#include "recognition/shop_dialog.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/rounding.h"
#include "recognition/scale_factors.h"
#include "support/recognition/frame_paint.h"
#include "support/recognition/reference_renderer.h"

namespace varn {
namespace {

using reference::blank_frame;
using reference::fill;
using reference::render_shop_dialog;
using reference::ShopDialog;
using reference::ShopDialogLayout;

const std::vector<std::string> kClose = {"close"};

std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const NoUniqueShopDialog& e) {
    return e.what();
  }
  return "(no error)";
}

int round_int(double v) { return static_cast<int>(round_even(v)); }

TEST(ScaleFactors, MergedAscendingWithTheNearestEighth) {
  EXPECT_EQ(scale_factors(1.0), (std::vector<double>{0.985, 1.0, 1.015}));
  EXPECT_EQ(scale_factors(1.0625),
            (std::vector<double>{1.0, 1.0625 * 0.985, 1.0625, 1.0625 * 1.015}));
  EXPECT_EQ(scale_factors(0.8), (std::vector<double>{0.75, 0.8 * 0.985, 0.8, 0.8 * 1.015}));
  EXPECT_EQ(round_coordinate(16.5), 16);
  EXPECT_EQ(round_coordinate(17.5), 18);
  EXPECT_EQ(round_coordinate(-62.5), -62);
}

TEST(ScaleFactors, CoordinatesBeyondAnyFrameAreBoundedBeforeTheConversion) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> cases[] = {
      {1e12, kMaxCoordinateOffset},
      {-1e12, -kMaxCoordinateOffset},
      {kInf, kMaxCoordinateOffset},
      {-kInf, -kMaxCoordinateOffset},
      {std::nan(""), kMaxCoordinateOffset},
      {16777215.4, 16777215},
      {-16777215.4, -16777215},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(round_coordinate(v), want) << v;
}

TEST(DetectShopDialog, EachKindAtScaleOneGivesExactPoints) {
  struct Case {
    ShopDialog drawing;
    std::vector<std::string> kinds;
    const char* kind;
    Point header, ok;
    std::optional<Point> field;
  };
  const Case cases[] = {
      // 22 + round(407 / 2) = 22 + 204, 31 + round(11.5) = 31 + 12
      {ShopDialog::kName, {"name", "retry"}, "name", {326, 93}, {468, 233}, Point{357, 141}},
      {ShopDialog::kRetry, {"name", "retry"}, "retry", {357, 96}, {572, 186}, std::nullopt},
      {ShopDialog::kClose, kClose, "close", {259, 91}, {329, 161}, std::nullopt},
      // 60 + round(187.5) = 60 + 188, 42 + round(22.5) = 42 + 22
      {ShopDialog::kCloseVariant, kClose, "close", {348, 114}, {460, 226}, std::nullopt},
  };
  for (const Case& c : cases) {
    ScreenFrame f = blank_frame(900, 500);
    render_shop_dialog(c.drawing, 1.0, {100, 50}, f);
    const ShopDialogMatch m = detect_shop_dialog(f, c.kinds);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.header, c.header) << c.kind;
    EXPECT_EQ(m.ok, c.ok) << c.kind;
    EXPECT_EQ(m.field, c.field) << c.kind;
    EXPECT_EQ(m.score, 1.0) << c.kind;
  }
}

TEST(DetectShopDialog, ScaledDialogsAreFoundWithScaledPoints) {
  const FeatureTables& t = feature_tables();
  struct Case {
    ShopDialog drawing;
    const char* kind;
    const TextFeature* record;
  };
  const Case cases[] = {{ShopDialog::kName, "name", &t.dialog_features.at("name")},
                        {ShopDialog::kRetry, "retry", &t.dialog_features.at("retry")},
                        {ShopDialog::kClose, "close", &t.dialog_features.at("close")},
                        {ShopDialog::kCloseVariant, "close", t.close_text_variant.get()}};
  for (const Case& c : cases) {
    for (double scale : {0.8, 1.25}) {
      ScreenFrame f = blank_frame(1000, 600);
      const ShopDialogLayout l = render_shop_dialog(c.drawing, scale, {77, 45}, f);
      const ShopDialogMatch m = detect_shop_dialog(f, {c.kind});
      const double s = l.panel.width / static_cast<double>(c.record->panel_width);
      EXPECT_EQ(m.kind, c.kind);
      EXPECT_EQ(m.ok, (Point{l.panel.left + round_int(c.record->ok_offset->x * s),
                             l.panel.top + round_int(c.record->ok_offset->y * s)}))
          << c.kind << " at " << scale;
      const Point centre{l.header.left + l.header.width / 2, l.header.top + l.header.height / 2};
      EXPECT_NEAR(m.header.x, centre.x, 3) << c.kind << " at " << scale;
      EXPECT_NEAR(m.header.y, centre.y, 3) << c.kind << " at " << scale;
      EXPECT_GE(m.score, 0.9);
      EXPECT_EQ(m.field.has_value(), c.record->field_offset.has_value());
    }
  }
}

TEST(DetectShopDialog, OkTestIsItsOwnColourTest) {
  // The OK test reads seven reference pixels below the OK point: r > 170, g > 65, r > b + 70.
  struct Case {
    Rgb colour;
    bool found;
  };
  for (const Case& c : {Case{{171, 66, 100}, true}, Case{{171, 65, 100}, false},
                        Case{{170, 100, 0}, false}, Case{{200, 100, 130}, false}}) {
    ScreenFrame f = blank_frame(900, 500);
    render_shop_dialog(ShopDialog::kRetry, 1.0, {100, 50}, f);
    fill(f, {572, 193, 1, 1}, c.colour);
    EXPECT_EQ(error_of([&] { detect_shop_dialog(f); }) == "(no error)", c.found) << c.colour.g;
  }
}

TEST(DetectShopDialog, NameNeedsABrightFieldAtAllThreeProbes) {
  for (int dx : {-80, 0, 80}) {
    for (const auto& [colour, found] :
         {std::pair{Rgb{211, 211, 211}, true}, std::pair{Rgb{211, 210, 211}, false}}) {
      ScreenFrame f = blank_frame(900, 500);
      render_shop_dialog(ShopDialog::kName, 1.0, {100, 50}, f);
      fill(f, {357 + dx, 141, 1, 1}, colour);
      EXPECT_EQ(error_of([&] { detect_shop_dialog(f); }) == "(no error)", found) << dx;
    }
  }
}

TEST(DetectShopDialog, NotExactlyOneDialogIsTheSentence) {
  const std::string sentence =
      "No unique supported shop dialog found. Keep it visible, or use the manual capture buttons.";
  ScreenFrame two = blank_frame(1300, 500);
  render_shop_dialog(ShopDialog::kName, 1.0, {20, 20}, two);
  render_shop_dialog(ShopDialog::kRetry, 1.0, {640, 100}, two);
  ScreenFrame close = blank_frame(900, 500);
  render_shop_dialog(ShopDialog::kClose, 1.0, {100, 50}, close);
  ScreenFrame variant = blank_frame(900, 500);
  render_shop_dialog(ShopDialog::kCloseVariant, 1.0, {100, 50}, variant);
  ScreenFrame name = blank_frame(900, 500);
  render_shop_dialog(ShopDialog::kName, 1.0, {100, 50}, name);

  EXPECT_EQ(error_of([&] { detect_shop_dialog(two); }), sentence);
  EXPECT_EQ(error_of([&] { detect_shop_dialog(blank_frame(900, 500)); }), sentence);
  // The default kinds never find the close confirmation, in either layout.
  EXPECT_EQ(error_of([&] { detect_shop_dialog(close); }), sentence);
  EXPECT_EQ(error_of([&] { detect_shop_dialog(variant); }), sentence);
  EXPECT_EQ(error_of([&] { detect_shop_dialog(name, {}); }), sentence);
  EXPECT_EQ(error_of([&] { detect_shop_dialog(name, {"bogus"}); }), sentence);
  EXPECT_EQ(error_of([&] { detect_shop_dialog(name, kClose); }), sentence);
  // Each alone is found; the error is a ValueError for callers that catch the kind.
  EXPECT_EQ(detect_shop_dialog(two, {"retry"}).kind, "retry");
  EXPECT_THROW(detect_shop_dialog(two), ValueError);
}

TEST(DetectShopDialog, EarlyStopsGiveThePlainScansResults) {
  // Seeded frames: a dialog of each kind at assorted scales and places, with white specks in its
  // header that push candidates around the 0.9 thresholds.
  const FeatureTables& t = feature_tables();
  std::uint64_t state = 12345;
  auto next = [&](int n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
  };
  const ShopDialog drawings[] = {ShopDialog::kName, ShopDialog::kRetry, ShopDialog::kClose,
                                 ShopDialog::kCloseVariant};
  const std::vector<std::string> all = {"name", "retry", "close"};
  int found = 0;
  for (int round = 0; round < 24; ++round) {
    ScreenFrame f = blank_frame(900, 520);
    const double scale = 0.8 + 0.05 * next(10);
    const ShopDialogLayout l =
        render_shop_dialog(drawings[round % 4], scale, {next(200), next(120)}, f);
    const int specks = next(4000);
    for (int i = 0; i < specks; ++i) {
      const Rgb c = next(2) ? reference::TEXT_WHITE : reference::TITLE_NAVY;
      fill(f, {l.header.left + next(l.header.width), l.header.top + next(l.header.height), 1, 1},
           c);
    }
    auto detect = [&](bool early_stop) -> std::optional<ShopDialogMatch> {
      try {
        return detect_shop_dialog(f, all, t, {.early_stop = early_stop});
      } catch (const NoUniqueShopDialog&) {
        return std::nullopt;
      }
    };
    const std::optional<ShopDialogMatch> fast = detect(true);
    const std::optional<ShopDialogMatch> plain = detect(false);
    found += fast.has_value();
    EXPECT_EQ(fast, plain) << "round " << round;
  }
  // Both outcomes occur, so the comparison covers accepted and rejected searches.
  EXPECT_GT(found, 0);
  EXPECT_LT(found, 24);
}

TEST(SearchDialogRecord, ScaleAndHeightWindowsAreInclusive) {
  // A tiny record whose two on points are drawn white at every factor's place, with the OK pixel
  // orange and, for "name", the three field probes bright: only the scale window (0.5 to 2) and
  // the kind's height window for panel height / s decide.
  TextFeature r;
  r.width = 41;
  r.height = 21;
  r.offset = {10, 10};
  r.panel_width = 300;
  r.on = {{0, 0}, {40, 20}};
  r.off = {{20, 10}};
  r.ok_offset = Point{20, 30};
  r.field_offset = Point{150, 60};
  TextFeature ranged = r;
  ranged.height_range = HeightRange{110, 170};
  struct Case {
    const char* kind;
    const TextFeature* record;
    int width, height;
    bool found;
  };
  const Case cases[] = {
      {"retry", &r, 300, 58, true},        {"retry", &r, 300, 100, true},
      {"retry", &r, 300, 57, false},       {"retry", &r, 300, 101, false},
      {"retry", &r, 150, 29, true},        {"retry", &r, 150, 50, true},
      {"retry", &r, 149, 40, false},       {"retry", &r, 600, 200, true},
      {"retry", &r, 601, 200, false},      {"name", &r, 300, 110, true},
      {"name", &r, 300, 155, true},        {"name", &r, 300, 109, false},
      {"name", &r, 300, 156, false},       {"close", &r, 300, 55, true},
      {"close", &r, 300, 110, true},       {"close", &r, 300, 54, false},
      {"close", &r, 300, 111, false},      {"close", &ranged, 300, 110, true},
      {"close", &ranged, 300, 170, true},  {"close", &ranged, 300, 109, false},
      {"close", &ranged, 300, 171, false},
  };
  for (const Case& c : cases) {
    ScreenFrame f = blank_frame(900, 600);
    const PanelBox panel{50, 50, c.width, c.height};
    const double s = c.width / 300.0;
    const int sx = 50 + round_int(10 * s), sy = 50 + round_int(10 * s);
    fill(f, {sx, sy, 1, 1}, reference::TEXT_WHITE);
    for (double factor : scale_factors(s)) {
      fill(f, {sx + round_int(40 * factor), sy + round_int(20 * factor), 1, 1},
           reference::TEXT_WHITE);
    }
    fill(f, {50 + round_int(20 * s), 50 + round_int(30 * s) + round_int(7 * s), 1, 1},
         reference::BUTTON_ORANGE);
    for (int dx : {-80, 0, 80}) {
      fill(f, {50 + round_int(150 * s) + round_int(dx * s), 50 + round_int(60 * s), 1, 1},
           reference::TEXT_WHITE);
    }
    EXPECT_EQ(search_dialog_record(f, panel, c.kind, *c.record).has_value(), c.found)
        << c.kind << " " << c.width << "x" << c.height;
  }
}

TEST(SearchDialogRecord, CloseTriesTheFactorNearestTheScaleFirst) {
  // One white pixel that the record's single on point reads at every factor, so each factor's
  // first try scores 1 and the first factor tried wins; the header shows which: 100 x 0.985 / 2
  // rounds to 49, 100 x 1 / 2 is 50. "retry" goes up from 0.985; "close" starts at s = 1.
  TextFeature r;
  r.width = 100;
  r.height = 10;
  r.offset = {10, 10};
  r.panel_width = 300;
  r.on = {{0, 0}};
  r.off = {{1, 0}};
  r.ok_offset = Point{20, 30};
  ScreenFrame f = blank_frame(400, 200);
  fill(f, {60, 60, 1, 1}, reference::TEXT_WHITE);
  fill(f, {70, 87, 1, 1}, reference::BUTTON_ORANGE);
  const PanelBox panel{50, 50, 300, 80};
  const auto retry = search_dialog_record(f, panel, "retry", r);
  const auto close = search_dialog_record(f, panel, "close", r);
  ASSERT_TRUE(retry && close);
  EXPECT_EQ(retry->header, (Point{60 + 49, 60 + 5}));
  EXPECT_EQ(close->header, (Point{60 + 50, 60 + 5}));
}

TEST(DetectShopDialog, CloseTriesTheRecordNearerScaleOneFirstAndFallsBack) {
  // Two close records that both match one 100-pixel-high panel, told apart by their OK points.
  // Against reference widths 323 and 504, a 393-pixel panel is nearer scale 1 for the first and a
  // 394-pixel one for the second; a record that fails its OK test hands over to the other.
  auto record = [](int panel_width, Point offset, Point ok, std::optional<HeightRange> range) {
    auto r = std::make_shared<TextFeature>();
    r->width = 20;
    r->height = 10;
    r->offset = offset;
    r->panel_width = panel_width;
    r->on = {{0, 0}};
    r->off = {{1, 0}};
    r->ok_offset = ok;
    r->height_range = range;
    return r;
  };
  // Both search centres land on (100, 61) for a panel at (40, 40).
  const FeatureRef close = record(323, {49, 17}, {100, 40}, std::nullopt);
  const FeatureRef variant = record(504, {77, 27}, {250, 60}, HeightRange{110, 170});
  FeatureTables tables;
  tables.dialog_features.add("close", close);
  tables.close_text_variant = variant;
  struct Case {
    int width;
    bool close_ok, variant_ok;  // whether the record's OK test pixel is orange
    const TextFeature* winner;
  };
  const Case cases[] = {{393, true, true, close.get()},
                        {394, true, true, variant.get()},
                        {393, false, true, variant.get()},
                        {394, true, false, close.get()}};
  for (const Case& c : cases) {
    const PanelBox panel{40, 40, c.width, 100};
    auto ok_of = [&](const TextFeature& r) {
      const double s = panel.width / static_cast<double>(r.panel_width);
      return Point{panel.left + round_int(r.ok_offset->x * s),
                   panel.top + round_int(r.ok_offset->y * s)};
    };
    ScreenFrame f = blank_frame(600, 200);
    fill(f, panel, reference::PANEL_BLUE);
    fill(f, {100, 61, 1, 1}, reference::TEXT_WHITE);
    for (const auto& [r, orange] :
         {std::pair{close.get(), c.close_ok}, {variant.get(), c.variant_ok}}) {
      const double s = panel.width / static_cast<double>(r->panel_width);
      const Point ok = ok_of(*r);
      if (orange) fill(f, {ok.x, ok.y + round_int(7 * s), 1, 1}, reference::BUTTON_ORANGE);
    }
    ASSERT_EQ(dialog_panels(f), (std::vector<PanelBox>{panel}));
    EXPECT_EQ(detect_shop_dialog(f, kClose, tables).ok, ok_of(*c.winner)) << c.width;
  }
}

}  // namespace
}  // namespace varn
