#include "automations/sale_dialog.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/automations/sale_dialog_painter.h"

namespace varn {
namespace {

using testing::Caret;
using testing::fill_rect;
using testing::game_frame;
using testing::kDialogBody;
using testing::kSalePink;
using testing::paint_sale_dialog;
using testing::sale_dialog_point;
using testing::SaleDialogDrawing;

// The refusal's sentence. "Not in view" is told apart by its type alone, so its sentence must
// never come as another kind.
std::string error_of(const ScreenFrame& frame) {
  try {
    detect_sale_dialog(frame);
    return "";
  } catch (const NoUniqueSaleDialog& e) {
    return e.what();
  } catch (const ValueError& e) {
    EXPECT_STRNE(e.what(), kNoSaleDialogMessage);
    return e.what();
  }
}

SalePoints expected_points(Point origin, double scale) {
  return {sale_dialog_point(origin, scale, 176, 12), sale_dialog_point(origin, scale, 176, 40),
          sale_dialog_point(origin, scale, 208, 135), sale_dialog_point(origin, scale, 28, -27)};
}

class SaleDialogAtScale : public ::testing::TestWithParam<double> {};

// Below 0.875 the 56 title columns fall on so few pixels that no drawing can give 96 % of both
// letter and background cells, so the title cannot be confirmed there.
TEST_P(SaleDialogAtScale, FindsThePointsOfADialog) {
  const double scale = GetParam();
  const Point origin{150, 200};
  ScreenFrame frame = game_frame(1024, 768);
  paint_sale_dialog(frame, {.origin = origin, .scale = scale, .quantity = "12", .price = "300"});
  EXPECT_EQ(detect_sale_dialog(frame), expected_points(origin, scale));
}

INSTANTIATE_TEST_SUITE_P(Eighths, SaleDialogAtScale,
                         ::testing::Values(0.875, 1.0, 1.125, 1.25, 1.375, 1.5, 1.625, 1.75, 1.875,
                                           2.0));

TEST(SaleDialog, HalvesRoundToEven) {
  // At 1.125: header x 28 units = 31.5 px -> 32, y -27 units = -30.375 -> -30; price y 45 px.
  ScreenFrame frame = game_frame(800, 600);
  paint_sale_dialog(frame, {.origin = {100, 100}, .scale = 1.125});
  const SalePoints p = detect_sale_dialog(frame);
  EXPECT_EQ(p.header, (Point{132, 70}));
  EXPECT_EQ(p.quantity, (Point{298, 114}));
  EXPECT_EQ(p.price, (Point{298, 145}));
  EXPECT_EQ(p.ok, (Point{334, 252}));
}

TEST(SaleDialog, OrangeProbeLiesTenPixelsBelowOkAtScaleOneAndAHalf) {
  const Point origin{96, 120};
  ScreenFrame frame = game_frame(800, 600);
  paint_sale_dialog(frame, {.origin = origin, .scale = 1.5});
  const Point ok = sale_dialog_point(origin, 1.5, 208, 135);
  // Only row ok.y + 10 stays orange around the probe: 10.5 rounds to 10.
  ScreenFrame only_ten = frame;
  fill_rect(only_ten, ok.x - 5, ok.y - 20, ok.x + 5, ok.y + 10, kDialogBody);
  fill_rect(only_ten, ok.x - 5, ok.y + 11, ok.x + 5, ok.y + 30, kDialogBody);
  EXPECT_EQ(detect_sale_dialog(only_ten).ok, ok);
  ScreenFrame without_ten = frame;
  fill_rect(without_ten, ok.x - 5, ok.y + 10, ok.x + 5, ok.y + 11, kDialogBody);
  EXPECT_EQ(error_of(without_ten), kNoSaleDialogMessage);
}

TEST(SaleDialog, TitleFoundNearItsPlaceMovesEveryPoint) {
  for (double scale : {1.0, 1.5}) {
    for (Point shift : {Point{1, -2}, Point{-2, 2}, Point{2, 1}}) {
      const Point origin{200, 150};
      ScreenFrame frame = game_frame(900, 700);
      paint_sale_dialog(frame, {.origin = origin, .scale = scale, .title_shift = shift});
      EXPECT_EQ(detect_sale_dialog(frame),
                expected_points({origin.x + shift.x, origin.y + shift.y}, scale))
          << scale << " shift " << shift.x << "," << shift.y;
    }
  }
  // Three pixels away is outside the search.
  ScreenFrame frame = game_frame(900, 700);
  paint_sale_dialog(frame, {.origin = {200, 150}, .title_shift = {3, 0}});
  EXPECT_EQ(error_of(frame), kNoSaleDialogMessage);
}

TEST(SaleDialog, TitleReadByTruncationWhenRoundingMisses) {
  for (double scale : {1.375, 1.5}) {
    const Point origin{160, 120};
    ScreenFrame frame = game_frame(900, 700);
    paint_sale_dialog(frame, {.origin = origin, .scale = scale, .truncated_title = true});
    EXPECT_EQ(detect_sale_dialog(frame), expected_points(origin, scale)) << scale;
  }
}

TEST(SaleDialog, NothingToFind) {
  EXPECT_EQ(error_of(ScreenFrame{0, 0, {}}), kNoSaleDialogMessage);
  EXPECT_EQ(error_of(game_frame(640, 480)), kNoSaleDialogMessage);
  ScreenFrame covered = game_frame(640, 480);
  paint_sale_dialog(covered, {.origin = {100, 100}, .title = false});
  EXPECT_EQ(error_of(covered), kNoSaleDialogMessage);
  // A dialog cut by the frame's top edge: the title reads black outside the frame.
  ScreenFrame cut = game_frame(640, 480);
  paint_sale_dialog(cut, {.origin = {100, 20}});
  EXPECT_EQ(error_of(cut), kNoSaleDialogMessage);
}

TEST(SaleDialog, TwoDialogsAreNoUniqueDialog) {
  ScreenFrame frame = game_frame(1400, 700);
  paint_sale_dialog(frame, {.origin = {60, 100}});
  paint_sale_dialog(frame, {.origin = {700, 110}, .scale = 1.25});
  EXPECT_EQ(error_of(frame), kNoSaleDialogMessage);
  // Headers 10 px apart in x but far apart in y are two dialogs too.
  ScreenFrame stacked = game_frame(900, 900);
  paint_sale_dialog(stacked, {.origin = {60, 100}});
  paint_sale_dialog(stacked, {.origin = {70, 400}});
  EXPECT_EQ(error_of(stacked), kNoSaleDialogMessage);
}

TEST(SaleDialog, APanelMetAtTwoCornersIsOneDialog) {
  // The panel's left edge steps 2 px inwards from its row 40: rows below measure the corner
  // (105, top), another cell, whose title search lands on the same title at ox = -2.
  const Point origin{103, 100};
  ScreenFrame frame = game_frame(800, 600);
  paint_sale_dialog(frame, {.origin = origin});
  fill_rect(frame, origin.x, origin.y + 40, origin.x + 2, origin.y + 120, kDialogBody);
  EXPECT_EQ(detect_sale_dialog(frame), expected_points(origin, 1));
}

TEST(SaleDialog, APanelIsExaminedOnceFromItsFirstCorner) {
  // The panel's first scanned row (y 104) is 11 px wider than the rest, so the first examination
  // measures scale 1.125 and fails; the later rows reach the same corner and are skipped.
  const Point origin{100, 100};
  ScreenFrame frame = game_frame(800, 600);
  paint_sale_dialog(frame, {.origin = origin});
  fill_rect(frame, origin.x + 149, 101, origin.x + 160, 106, kSalePink);
  EXPECT_EQ(error_of(frame), kNoSaleDialogMessage);
  // The same widening below the first scanned row leaves the first examination to succeed.
  ScreenFrame lower = game_frame(800, 600);
  paint_sale_dialog(lower, {.origin = origin});
  fill_rect(lower, origin.x + 149, 110, origin.x + 160, 114, kSalePink);
  EXPECT_EQ(detect_sale_dialog(lower), expected_points(origin, 1));
}

TEST(SaleDialog, ShortRunsAreNotExamined) {
  // The first scanned row of the panel (y 104) keeps only its pink pixels up to x `kept`. Its run
  // starts at the sample 96 and its edges reach back to 89, so either run measures scale 0.625.
  // A run of 72 px from first to last pink sample is passed over, and a later row finds the
  // dialog; a run of 80 px is examined (the title fails) and takes the corner from later rows.
  const Point origin{89, 100};
  for (const auto& [kept, run, found] : {std::tuple{175, 72, true}, std::tuple{183, 80, false}}) {
    ScreenFrame frame = game_frame(800, 600);
    paint_sale_dialog(frame, {.origin = origin});
    fill_rect(frame, kept + 1, 104, origin.x + 149, 105, kDialogBody);
    const PinkRun first = sale_row_runs(frame, 104).front();
    ASSERT_EQ(first.last - first.start, run);
    EXPECT_EQ(error_of(frame), found ? "" : kNoSaleDialogMessage) << run;
  }
}

TEST(SaleDialog, BundleBoxTickedIsRefused) {
  ScreenFrame one = game_frame(800, 600);
  paint_sale_dialog(one, {.origin = {100, 100}, .bundle = true});
  EXPECT_EQ(error_of(one), kSaleBundleMessage);
  // The first confirmed dialog decides, even with a clear one in the frame.
  for (bool first_ticked : {true, false}) {
    ScreenFrame two = game_frame(1400, 700);
    paint_sale_dialog(two, {.origin = {60, 100}, .bundle = first_ticked});
    paint_sale_dialog(two, {.origin = {700, 300}, .bundle = !first_ticked});
    EXPECT_EQ(error_of(two), kSaleBundleMessage) << first_ticked;
  }
  // One of the nine box samples is enough.
  const Point origin{100, 100};
  ScreenFrame corner = game_frame(800, 600);
  paint_sale_dialog(corner, {.origin = origin});
  const Point p = sale_dialog_point(origin, 1, 15, 97);
  fill_rect(corner, p.x, p.y, p.x + 1, p.y + 1, Rgb{211, 211, 210});
  EXPECT_EQ(error_of(corner), kSaleBundleMessage);
}

TEST(SaleRowRuns, GapsAndEdges) {
  ScreenFrame row = game_frame(400, 1);
  fill_rect(row, 0, 0, 81, 1, kSalePink);     // samples 0..80
  fill_rect(row, 120, 0, 121, 1, kSalePink);  // 4 misses (88..112), then pink at 120
  fill_rect(row, 168, 0, 169, 1, kSalePink);  // 5 misses (128..160) ended the run first
  fill_rect(row, 360, 0, 400, 1, kSalePink);  // reaches the last column
  EXPECT_EQ(sale_row_runs(row, 0), (std::vector<PinkRun>{{0, 120}, {168, 168}, {360, 392}}));
  EXPECT_TRUE(sale_row_runs(row, 1).empty()) << "a row outside the frame reads black";
}

TEST(SalePanelScale, EighthsFromFiveEighthsToTwo) {
  const std::vector<std::pair<int, std::optional<double>>> cases = {
      {83, std::nullopt}, {84, 0.625}, {149, 1.0},         {158, 1.0},
      {159, 1.125},       {307, 2.0},  {308, std::nullopt}};
  for (const auto& [width, scale] : cases) EXPECT_EQ(sale_panel_scale(width), scale) << width;
}

TEST(SalePink, Boundaries) {
  EXPECT_TRUE(sale_pink(kSalePink));
  EXPECT_TRUE(sale_pink({166, 61, 101 + 20}));
  EXPECT_FALSE(sale_pink({165, 100, 140}));  // r
  EXPECT_FALSE(sale_pink({230, 60, 140}));   // g low
  EXPECT_FALSE(sale_pink({230, 145, 168}));  // g high
  EXPECT_FALSE(sale_pink({230, 80, 170}));   // b high
  EXPECT_FALSE(sale_pink({230, 110, 130}));  // b > g + 20 fails
  EXPECT_FALSE(sale_pink({170, 120, 150}));  // r > g + 50 fails
}

}  // namespace
}  // namespace varn
