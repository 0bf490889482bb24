// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"
#include "recognition/box_scan.h"
#include "recognition/dialog_panels.h"
#include "recognition/feature_tables.h"
#include "recognition/owner_store.h"
#include "recognition/owner_text.h"
#include "recognition/patch_compare.h"
#include "recognition/pixel_classes.h"
#include "recognition/scale_factors.h"
#include "recognition/scan_options.h"
#include "recognition/shop_dialog.h"
#include "recognition/table_text.h"
#include "recognition/text_feature.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void box_scan_example(const ScreenFrame& frame,
                                       std::vector<std::array<int, 3>>& runs, int start, int y) {
  // example: recognition/box_scan.h
  constexpr RunScan kScan{.step = 8, .misses_that_end = 5, .past_right_edge = 40};
  scan_rows<kScan>(frame, [&](int x, int y) { return blue_pixel(frame.pixel(x, y)); },
                   [&](int start, int last, int y) { runs.push_back({start, last, y}); });
  const int left = walk_back(start, [&](int x) { return blue_pixel(frame.pixel(x, y)); });
  // end example
  (void)left;
}

[[maybe_unused]] void dialog_panels_example(const ScreenFrame& frame, int& widest) {
  // example: recognition/dialog_panels.h
  for (const PanelBox& p : dialog_panels(frame)) {
    // p.left, p.top: first blue column and row; p.width, p.height: inclusive extents
    widest = std::max(widest, p.width);
  }
  bool any_dialog = !dialog_panels(frame).empty();
  // end example
  (void)any_dialog;
}

[[maybe_unused]] void feature_tables_example(std::vector<std::string>& kinds) {
  // example: recognition/feature_tables.h
  varn::load_feature_tables();   // first thing in main: a damaged table ends the program here
  const FeatureTables& t = feature_tables();
  for (const auto& [kind, feature] : t.dialog_features) kinds.push_back(kind);  // "name", ...
  // end example
}

[[maybe_unused]] void owner_store_example(const ScreenFrame& frame, const WindowRect& rect) {
  // example: recognition/owner_store.h
  OwnerStoreMatch store = detect_owner_store(frame);   // NoUniqueOwnerStore when not exactly one
  Point close_store{store.button.x + rect.left, store.button.y + rect.top};
  // end example
  (void)close_store;
}

[[maybe_unused]] void owner_text_example(const ScreenFrame& frame, const PanelBox& box,
                                         const FeatureMap& set) {
  // example: recognition/owner_text.h
  double scale = box.width / double(set.at("button").panel_width);
  if (auto close = match_owner_text(frame, box.left, box.top, scale, set.at("button"))) {
    // close->x, close->y: the text box's top-left; close->factor: the matched scale
  }
  // end example
}

[[maybe_unused]] void patch_compare_example(const PatchSample& saved_sample,
                                            const PatchSample& live_sample,
                                            const PatchSample& sample,
                                            const std::function<void()>& refuse) {
  // example: recognition/patch_compare.h
  bool shown = patch_match(saved_sample, live_sample);   // saved sample first, always
  if (!distinctive_patch(sample)) refuse();              // a plain background
  // end example
  (void)shown;
}

[[maybe_unused]] void pixel_classes_example(const ScreenFrame& frame, int x, int y, int& text) {
  // example: recognition/pixel_classes.h
  if (white_pixel(frame.pixel(x, y))) ++text;   // dialog header text
  static_assert(orange_pixel({238, 130, 40}));  // a button
  // end example
}

[[maybe_unused]] void scale_factors_example() {
  // example: recognition/scale_factors.h
  std::vector<double> f = scale_factors(1.0);   // {0.985, 1.0, 1.015}
  f = scale_factors(1.0625);                    // {1.0, 1.0465625, 1.0625, 1.0784375}
  // end example
}

[[maybe_unused]] void scan_options_example(const ScreenFrame& frame,
                                           const std::vector<std::string>& kinds,
                                           const FeatureTables& tables) {
  // example: recognition/scan_options.h
  detect_shop_dialog(frame, kinds, tables, ScanOptions{.early_stop = false});
  // end example
}

[[maybe_unused]] void shop_dialog_example(const ScreenFrame& frame, const WindowRect& rect) {
  // example: recognition/shop_dialog.h
  ShopDialogMatch m = detect_shop_dialog(frame);             // "name" or "retry"
  ShopDialogMatch c = detect_shop_dialog(frame, {"close"});  // the confirmation only
  Point header_on_screen{m.header.x + rect.left, m.header.y + rect.top};
  // end example
  (void)header_on_screen;
}

[[maybe_unused]] void table_text_example(std::string_view text) {
  // example: recognition/table_text.h
  Json doc = decode_table_text("DIALOG_FEATURES", text);   // ValueError names the table
  std::optional<std::string> bytes = decode_base64("aGk=");  // "hi"
  // end example
}

[[maybe_unused]] void text_feature_example(const PanelBox& panel, int& right) {
  // example: recognition/text_feature.h
  const TextFeature& name = feature_tables().dialog_features.at("name");
  double s = panel.width / double(name.panel_width);
  for (Point p : name.on) right = std::max(right, p.x);   // box-relative, reference pixels
  // end example
  (void)s;
}
// clang-format on
}  // namespace
}  // namespace varn
