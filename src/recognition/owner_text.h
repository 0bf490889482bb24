// Owner store text matching: whether one stored caption of the player's store window (Close Store,
// Sold Items) is visible near an orange button box, and where.
//
//   double scale = box.width / double(set.at("button").panel_width);
//   if (auto close = match_owner_text(frame, box.left, box.top, scale, set.at("button"))) {
//     // close->x, close->y: the text box's top-left; close->factor: the matched scale
//   }
#pragma once

#include <optional>

#include "desktop/screen_frame.h"
#include "recognition/scan_options.h"
#include "recognition/text_feature.h"

namespace varn {

struct OwnerTextMatch {
  double score = 0;  // 0.85 to 1: mean of the on and off ratios of the best try
  int x = 0;         // frame top-left of the matched text box
  int y = 0;
  double factor = 0;  // the box covers width x factor by height x factor pixels from (x, y)
  friend bool operator==(const OwnerTextMatch&, const OwnerTextMatch&) = default;
};

// The best try of `reference` around (left, top) + offset x scale, at each of the scale's
// factors and on an 11 x 9 grid of offsets, that has at least 85 % of its on points and of its off
// points right; among equal scores the first try wins (smallest factor, then topmost, then
// leftmost). nullopt when no try qualifies, or when a point list is empty. Tries whose points all
// lie inside the frame read its bytes; the others read black outside the image.
std::optional<OwnerTextMatch> match_owner_text(const ScreenFrame& frame, int left, int top,
                                               double scale, const TextFeature& reference,
                                               ScanOptions options = {});

}  // namespace varn
