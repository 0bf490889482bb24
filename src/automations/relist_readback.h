// The two pixel checks of the relisting worker that no recogniser makes by itself: whether the TO
// SELL fields show what the player's reference showed (before the listing is confirmed), and
// whether the player's store controls are still on screen although the store is no longer
// recognised (before a vanished store counts as gone).
//
//   const SalePoints points = detect_sale_dialog(frame);
//   const double scale = (points.price.y - points.quantity.y) / 28.0;
//   if (!sale_readback_matches(config, frame, points, scale)) {
//     throw ValueError(relist_text::kReadback);
//   }
//   if (owner_controls_remain(watch_samples, frame)) {
//     throw ValueError(relist_text::kControlsRemain);
//   }
//
// Both work on a frame the caller has already grabbed (frame points, relative to the game
// window's top-left corner), take no capture of their own, keep nothing and raise nothing.
#pragma once

#include <span>
#include <utility>

#include "automations/sale_dialog.h"
#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"

namespace varn {

// A frame point of the player's store (Close Store or Sold Items) with the 48 colours read from
// the frame on the patch grid around it.
using WatchSample = std::pair<Point, PatchSample>;

// True when the quantity field and then the price field of the TO SELL dialog at `points` match
// the reference masks "quantity_mask" and "price_mask" of the relisting settings'
// "sale_reference". Stops at the first field that differs, so a wrong quantity leaves the price
// field unread. A reference that is missing or not text matches nothing.
bool sale_readback_matches(const Json& config, const ScreenFrame& frame, const SalePoints& points,
                           double scale);

// True when any watch sample, in order, still matches the live patch of `frame` at its point
// (the remembered colours decide the comparison). Positions outside the frame read black.
bool owner_controls_remain(std::span<const WatchSample> watch_samples, const ScreenFrame& frame);

}  // namespace varn
