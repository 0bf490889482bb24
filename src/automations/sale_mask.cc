#include "automations/sale_mask.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recognition/scale_factors.h"

namespace varn {

namespace {

constexpr std::size_t kCells = kSaleMaskColumns * kSaleMaskRows;
constexpr int kPointColumn = 17;
constexpr int kPointRow = 7;
constexpr int kDarkBelow = 150;
constexpr std::size_t kLeastDark = 4;

// A caret of an input field: the positions lie within two adjacent columns and reach from one row
// to a row at least five further down. The positions need not touch.
bool thin(const std::vector<std::size_t>& positions) {
  if (positions.empty()) return false;
  std::size_t min_col = kSaleMaskColumns, max_col = 0, min_row = kSaleMaskRows, max_row = 0;
  for (std::size_t p : positions) {
    const std::size_t col = p % kSaleMaskColumns, row = p / kSaleMaskColumns;
    min_col = std::min(min_col, col);
    max_col = std::max(max_col, col);
    min_row = std::min(min_row, row);
    max_row = std::max(max_row, row);
  }
  return max_col - min_col <= 1 && max_row - min_row >= 5;
}

// The frame pixel at (x, y), black outside the frame. The point is taken in 64 bits, so a field
// point plus any offset round_coordinate gives cannot overflow.
Rgb frame_pixel(const ScreenFrame& frame, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return {0, 0, 0};
  return frame.pixel(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

std::string sale_field_mask(const ScreenFrame& frame, Point point, double scale) {
  std::string mask;
  mask.reserve(kCells);
  for (int y = 0; y < kSaleMaskRows; ++y) {
    const std::int64_t py = std::int64_t{point.y} + round_coordinate((y - kPointRow) * scale);
    for (int x = 0; x < kSaleMaskColumns; ++x) {
      const std::int64_t px = std::int64_t{point.x} + round_coordinate((x - kPointColumn) * scale);
      const Rgb c = frame_pixel(frame, px, py);
      mask.push_back(std::min({c.r, c.g, c.b}) < kDarkBelow ? '1' : '0');
    }
  }
  return mask;
}

bool sale_mask_matches(std::string_view expected, std::string_view observed) {
  if (expected.size() != kCells || observed.size() != kCells) return false;
  const std::size_t dark =
      static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '1'));
  if (dark < kLeastDark) return false;
  std::vector<std::size_t> missing, extra;
  for (std::size_t i = 0; i < kCells; ++i) {
    const bool want = expected[i] == '1', have = observed[i] == '1';
    if (want && !have) missing.push_back(i);
    if (!want && have) extra.push_back(i);
  }
  const bool missing_ok =
      missing.size() <= dark / 100 || (thin(missing) && dark - missing.size() >= kLeastDark);
  const bool extra_ok = extra.empty() || thin(extra);
  return missing_ok && extra_ok;
}

}  // namespace varn
