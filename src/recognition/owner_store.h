// Owner store detection: the player's own store window in one frame, found by its orange Close
// Store button, a green pixel above it and the Close Store and Sold Items texts.
//
//   OwnerStoreMatch store = detect_owner_store(frame);   // NoUniqueOwnerStore when not exactly one
//   Point close_store{store.button.x + rect.left, store.button.y + rect.top};
//
// Points and boxes are frame pixels; callers add the captured rectangle's left and top.
#pragma once

#include <vector>

#include "core/error.h"
#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "recognition/dialog_panels.h"
#include "recognition/feature_tables.h"
#include "recognition/scan_options.h"

namespace varn {

inline constexpr char kNoUniqueOwnerStore[] =
    "No unique owner store found. Keep your own store window visible with Close Store and Sold "
    "Items.";

// None, or more than one, own store window is visible. The name-result watch takes it to mean
// that the store is not visible yet.
class NoUniqueOwnerStore : public ValueError {
 public:
  NoUniqueOwnerStore() : ValueError(kNoUniqueOwnerStore) {}
};

struct OwnerStoreMatch {
  Point button;      // centre of the orange Close Store box, halves rounded down
  Point sold;        // centre of the matched Sold Items text
  double score = 0;  // 0.85 to 1: the smaller of the two text scores
  friend bool operator==(const OwnerStoreMatch&, const OwnerStoreMatch&) = default;
};

// The orange button boxes of the frame (71 to 221 pixels wide, 9 to 41 high), by the scan row that
// first kept them (top to bottom), then left to right. A box whose left and top both lie within 11
// pixels of one kept earlier is dropped.
std::vector<PanelBox> owner_store_candidates(const ScreenFrame& frame);

// The one own store window. Every candidate box is judged (scale 0.6 to 2 against a 98 pixel
// button, the green check, then the label sets in order: first, text variant, reopened variant);
// NoUniqueOwnerStore unless exactly one box passes.
OwnerStoreMatch detect_owner_store(const ScreenFrame& frame);
OwnerStoreMatch detect_owner_store(const ScreenFrame& frame, const FeatureTables& tables,
                                   ScanOptions options = {});

}  // namespace varn
