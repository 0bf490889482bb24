// Two-level pictures of the TO SELL dialog's input fields, so that a listing can be checked
// against a reference taken once with the right quantity and price typed in, without reading the
// digits.
//
//   const double scale = (sale.price.y - sale.quantity.y) / 28.0;
//   std::string live = sale_field_mask(frame, sale.quantity, scale);
//   const std::string expected = reference.at("quantity_mask").get<std::string>();
//   if (!sale_mask_matches(expected, live)) throw ValueError(relist_text::kReadback);
//
// A mask is 2130 characters "1" (dark) or "0": 15 rows of 142 cells, row by row. Its box is 142 ×
// 15 dialog units with the field point at column 17 of row 7.
#pragma once

#include <string>
#include <string_view>

#include "core/geometry.h"
#include "desktop/screen_frame.h"

namespace varn {

inline constexpr int kSaleMaskColumns = 142;
inline constexpr int kSaleMaskRows = 15;

// The mask of the field at frame point `point` of a dialog drawn at `scale`. Cell (x, y) reads the
// one frame pixel at point + (R((x - 17) × scale), R((y - 7) × scale)), R rounding halves to even;
// it is "1" when the pixel's smallest channel is below 150. Pixels outside the frame read black,
// and so does every cell that a non-finite or huge scale puts beyond any frame.
std::string sale_field_mask(const ScreenFrame& frame, Point point, double scale);

// Whether `observed` shows what `expected` shows: both 2130 cells, `expected` with at least 4 dark
// cells, at most one missing dark cell per full hundred (or a missing caret-shaped line with 4 dark
// cells left), and no extra dark cells but a caret-shaped line. A caret line's cells lie within
// two adjacent columns and reach over at least six rows. Never throws.
bool sale_mask_matches(std::string_view expected, std::string_view observed);

}  // namespace varn
