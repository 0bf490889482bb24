// Shop dialog detection: the one store-name dialog, failure popup or close-store confirmation
// visible in a frame, and the points the store flows click and sample.
//
//   ShopDialogMatch m = detect_shop_dialog(frame);             // "name" or "retry"
//   ShopDialogMatch c = detect_shop_dialog(frame, {"close"});  // the confirmation only
//   Point header_on_screen{m.header.x + rect.left, m.header.y + rect.top};
//
// Points are frame pixels; the caller adds the frame's screen origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "recognition/dialog_panels.h"
#include "recognition/feature_tables.h"
#include "recognition/scan_options.h"
#include "recognition/text_feature.h"

namespace varn {

inline constexpr char kNoUniqueShopDialog[] =
    "No unique supported shop dialog found. Keep it visible, or use the manual capture buttons.";

// None, or more than one, dialog of the requested kinds is visible.
class NoUniqueShopDialog : public ValueError {
 public:
  NoUniqueShopDialog() : ValueError(kNoUniqueShopDialog) {}
};

struct ShopDialogMatch {
  std::string kind;            // "name", "retry" or "close"
  Point header;                // centre of the matched header text
  Point ok;                    // the OK button
  double score = 0;            // 0.9 to 1: mean of the on and off ratios
  std::optional<Point> field;  // the store-name field; "name" only
  friend bool operator==(const ShopDialogMatch&, const ShopDialogMatch&) = default;
};

// The kinds the setup flow's automatic detection asks for.
const std::vector<std::string>& default_dialog_kinds();  // {"name", "retry"}

// The one dialog of `kinds` in the frame. NoUniqueShopDialog when there is none or more than one
// (several panels, or several kinds on one panel). Kind names the tables lack never match.
ShopDialogMatch detect_shop_dialog(const ScreenFrame& frame);
ShopDialogMatch detect_shop_dialog(const ScreenFrame& frame, const std::vector<std::string>& kinds);
ShopDialogMatch detect_shop_dialog(const ScreenFrame& frame, const std::vector<std::string>& kinds,
                                   const FeatureTables& tables, ScanOptions options = {});

// One record tried on one panel as `kind`: the scale and height windows, the search around the
// record's offset at each factor, then the OK test and, for "name", the field test. nullopt when
// any of them fails.
std::optional<ShopDialogMatch> search_dialog_record(const ScreenFrame& frame, const PanelBox& panel,
                                                    std::string_view kind,
                                                    const TextFeature& record,
                                                    ScanOptions options = {});

}  // namespace varn
