#include "automations/sale_mask.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automations/sale_dialog.h"
#include "support/automations/sale_dialog_painter.h"

namespace varn {
namespace {

using testing::Caret;
using testing::game_frame;
using testing::kWhite;
using testing::paint_sale_dialog;
using testing::set_pixel;

constexpr std::size_t kCells = 2130;

std::size_t at(int row, int column) { return std::size_t(row) * 142 + column; }

// A mask with "1" at the given (row, column) cells.
std::string cells(std::initializer_list<std::pair<int, int>> dark) {
  std::string m(kCells, '0');
  for (const auto& [row, column] : dark) m[at(row, column)] = '1';
  return m;
}

// Dark cell i of a test reference: eleven cells a column (rows 2..12), columns 3 apart.
std::size_t spread(int i) { return at(2 + i % 11, 3 + (i / 11) * 3 % 138); }

std::string reference(int n) {
  std::string m(kCells, '0');
  for (int i = 0; i < n; ++i) m[spread(i)] = '1';
  return m;
}

TEST(SaleMaskMatches, LengthsAndTheFourCellMinimum) {
  const std::string four = cells({{1, 1}, {2, 5}, {3, 9}, {9, 70}});
  const std::string three = cells({{1, 1}, {2, 5}, {3, 9}});
  EXPECT_TRUE(sale_mask_matches(four, four));
  EXPECT_FALSE(sale_mask_matches(three, three));
  EXPECT_FALSE(sale_mask_matches(four.substr(1), four.substr(1)));
  EXPECT_FALSE(sale_mask_matches(four + "0", four + "0"));
  EXPECT_FALSE(sale_mask_matches(four, four.substr(1)));
  EXPECT_FALSE(sale_mask_matches("", ""));
}

TEST(SaleMaskMatches, OneMissingCellPerFullHundred) {
  struct Case {
    int dark;
    int missing;
    bool match;
  };
  for (const Case& c : std::vector<Case>{{99, 0, true},
                                         {99, 1, false},
                                         {100, 1, true},
                                         {199, 1, true},
                                         {199, 2, false},
                                         {200, 2, true},
                                         {200, 3, false}}) {
    const std::string expected = reference(c.dark);
    std::string observed = expected;
    // Missing cells from columns 3 apart, so they never form a caret line.
    for (int j = 0; j < c.missing; ++j) observed[spread(11 * j)] = '0';
    ASSERT_EQ(std::count(observed.begin(), observed.end(), '1'), c.dark - c.missing);
    EXPECT_EQ(sale_mask_matches(expected, observed), c.match) << c.dark << " " << c.missing;
  }
}

TEST(SaleMaskMatches, ACaretIsTolerated) {
  const std::string expected = reference(40);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> extra;
    bool match;
  };
  std::vector<Case> cases = {
      {"one column, rows 2-7", {}, true},
      {"two columns, rows 3-9", {}, true},
      {"five rows tall", {}, false},
      {"three columns wide", {}, false},
      {"two cells rows 2 and 7", {{2, 130}, {7, 130}}, true},
      {"two cells rows 2 and 6", {{2, 130}, {6, 130}}, false},
  };
  for (int r = 2; r <= 7; ++r) cases[0].extra.push_back({r, 120});
  for (int r = 3; r <= 9; ++r) cases[1].extra.push_back({r, 120 + r % 2});
  for (int r = 2; r <= 6; ++r) cases[2].extra.push_back({r, 120});
  for (int r = 2; r <= 9; ++r) cases[3].extra.push_back({r, 120 + r % 3});
  for (const Case& c : cases) {
    std::string observed = expected;
    for (const auto& [row, column] : c.extra) observed[at(row, column)] = '1';
    EXPECT_EQ(sale_mask_matches(expected, observed), c.match) << c.what;
  }
}

TEST(SaleMaskMatches, AMissingCaretNeedsFourDarkCellsLeft) {
  // A reference whose dark cells are one vertical bar of 9 rows plus `rest` other cells.
  for (const auto& [rest, match] : {std::pair{4, true}, std::pair{3, false}}) {
    std::string expected(kCells, '0');
    for (int r = 3; r <= 11; ++r) expected[at(r, 50)] = '1';
    for (int i = 0; i < rest; ++i) expected[at(1, 10 + 5 * i)] = '1';
    std::string observed = expected;
    for (int r = 3; r <= 11; ++r) observed[at(r, 50)] = '0';
    EXPECT_EQ(sale_mask_matches(expected, observed), match) << rest;
  }
}

TEST(SaleFieldMask, ReadsOnePixelPerCell) {
  // At scale 1 the box covers exactly (px - 17, py - 7) to (px + 124, py + 7).
  ScreenFrame frame = game_frame(400, 100, kWhite);
  const Point p{50, 40};
  set_pixel(frame, p.x - 17, p.y - 7, {149, 255, 255});
  set_pixel(frame, p.x + 124, p.y + 7, {0, 0, 0});
  set_pixel(frame, p.x + 125, p.y + 7, {0, 0, 0});
  set_pixel(frame, p.x, p.y, {150, 150, 150});
  const std::string m = sale_field_mask(frame, p, 1);
  ASSERT_EQ(m.size(), kCells);
  EXPECT_EQ(m, cells({{0, 0}, {14, 141}}));

  // At 1.5, column 16 (offset -1) reads px - 2, since -1.5 rounds to -2; column 18 reads px + 2.
  ScreenFrame sparse = game_frame(400, 100, kWhite);
  set_pixel(sparse, p.x - 2, p.y, {0, 0, 0});
  set_pixel(sparse, p.x - 1, p.y, {0, 0, 0});
  set_pixel(sparse, p.x + 1, p.y, {0, 0, 0});
  EXPECT_EQ(sale_field_mask(sparse, p, 1.5), cells({{7, 16}}));
}

TEST(SaleFieldMask, OutsideTheFrameIsDark) {
  ScreenFrame frame = game_frame(300, 100, kWhite);
  const std::string m = sale_field_mask(frame, {10, 50}, 1);
  for (int row = 0; row < 15; ++row) {
    for (int column = 0; column < 142; ++column) {
      EXPECT_EQ(m[at(row, column)], column < 7 ? '1' : '0') << row << "," << column;
    }
  }
}

TEST(SaleFieldMask, AScaleBeyondAnyFrameReadsOutsideTheFrame) {
  // Every cell but the point's own column and row lies beyond the frame; nothing overflows on
  // the way, even from a point left of the frame.
  const ScreenFrame frame = game_frame(300, 100, kWhite);
  for (double scale : {1e12, -1e12, std::numeric_limits<double>::infinity(), std::nan("")}) {
    const std::string m = sale_field_mask(frame, {-100, -100}, scale);
    EXPECT_EQ(m, std::string(kCells, '1')) << scale;
  }
}

class SaleMaskRoundTrip : public ::testing::TestWithParam<double> {};

TEST_P(SaleMaskRoundTrip, ReferenceOfTheDetectedDialog) {
  const double scale = GetParam();
  const auto masks = [scale](const std::string& quantity, const std::string& price, Caret caret) {
    ScreenFrame frame = game_frame(1024, 768);
    paint_sale_dialog(frame, {.origin = {120, 160},
                              .scale = scale,
                              .quantity = quantity,
                              .price = price,
                              .caret = caret});
    const SalePoints sale = detect_sale_dialog(frame);
    const double s = (sale.price.y - sale.quantity.y) / 28.0;
    return std::pair{sale_field_mask(frame, sale.quantity, s),
                     sale_field_mask(frame, sale.price, s)};
  };
  const auto [quantity, price] = masks("25", "1500", Caret::kNone);
  const auto with_caret = masks("25", "1500", Caret::kPrice);
  EXPECT_TRUE(sale_mask_matches(quantity, with_caret.first));
  EXPECT_TRUE(sale_mask_matches(price, with_caret.second)) << "the caret is tolerated";
  const auto typo = masks("26", "1800", Caret::kNone);
  EXPECT_FALSE(sale_mask_matches(quantity, typo.first));
  EXPECT_FALSE(sale_mask_matches(price, typo.second));
}

INSTANTIATE_TEST_SUITE_P(Scales, SaleMaskRoundTrip, ::testing::Values(1.0, 1.25, 1.5, 2.0));

}  // namespace
}  // namespace varn
