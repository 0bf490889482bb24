// Finds the game's TO SELL dialog (quantity and price of an item to list in the store) in a
// captured frame of the game window and tells where its fields, its OK button and its title are.
//
//   SalePoints sale = detect_sale_dialog(desktop.frame(target.identity()));
//   double scale = (sale.price.y - sale.quantity.y) / 28.0;
//   std::string mask = sale_field_mask(frame, sale.quantity, scale);
//
// The dialog is found by its pink panel (a coarse scan of every eighth pixel of every eighth row),
// sized by the panel's width (149 dialog units, scales 0.625 to 2 in eighths), and confirmed by its
// title text (the sale-title mask of the feature tables), colour probes and the orange OK button. A
// dialog whose "Sell in a bundle" box is ticked is refused. Pure: nothing survives a call.
//
// Below scale 0.875 the title's 56 columns fall on so few pixels that no drawing gives 96 % of
// both its letter and its background cells, so such small dialogs are measured but never
// confirmed.
#pragma once

#include <optional>
#include <vector>

#include "core/error.h"
#include "core/geometry.h"
#include "desktop/screen_frame.h"

namespace varn {

inline constexpr const char* kNoSaleDialogMessage =
    "No unique TO SELL dialog found. Loop stopped without listing an item.";
inline constexpr const char* kSaleBundleMessage =
    "Bundle selling is not supported by the relisting loop. Uncheck Sell in a bundle.";

// The refusal when a frame holds no TO SELL dialog or more than one, so callers that wait for the
// dialog can tell "not in view" from every other refusal by type.
class NoUniqueSaleDialog : public ValueError {
 public:
  NoUniqueSaleDialog() : ValueError(kNoSaleDialogMessage) {}
};

// The points of one TO SELL dialog, in the coordinates of the frame it was found in.
struct SalePoints {
  Point quantity;  // the quantity input field
  Point price;     // the meso price input field
  Point ok;        // the OK button
  Point header;    // the title
  friend bool operator==(const SalePoints&, const SalePoints&) = default;
};

// The single TO SELL dialog of `frame`. ValueError kSaleBundleMessage for the first confirmed
// dialog whose bundle box is not clear; NoUniqueSaleDialog when the frame holds no
// dialog or more than one (results whose headers lie less than 16 px apart in both directions
// count as one).
SalePoints detect_sale_dialog(const ScreenFrame& frame);

// The panel colour: r > 165, 60 < g < 145, 100 < b < 170, r > g + 50 and b > g + 20.
bool sale_pink(Rgb c);

// One run of pink samples along a scanned row: x of its first and of its last pink sample.
struct PinkRun {
  int start = 0;
  int last = 0;
  friend bool operator==(const PinkRun&, const PinkRun&) = default;
};

// The pink runs of row `y` in the order they end, sampling every eighth column. Up to four
// consecutive misses inside a run do not split it; columns beyond the right edge are misses, so a
// run reaching the edge still ends.
std::vector<PinkRun> sale_row_runs(const ScreenFrame& frame, int y);

// The dialog scale of a pink panel `panel_width` pixels wide: the width over 149, rounded to
// eighths; none outside 0.6 to 2 (widths 84 to 307 px give 0.625 to 2).
std::optional<double> sale_panel_scale(int panel_width);

}  // namespace varn
