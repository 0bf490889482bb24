#include "recognition/owner_store.h"

#include <cstdint>

#include "recognition/box_scan.h"
#include "recognition/owner_text.h"
#include "recognition/pixel_classes.h"
#include "recognition/scale_factors.h"

namespace varn {
namespace {

// Scan geometry: one sample in sixteen; four samples past the right edge close any run.
constexpr RunScan kScan{.step = 4, .misses_that_end = 3, .past_right_edge = 16};
constexpr BoxLimits kButton{.run = {70, 220}, .extent = {8, 40}, .probe = 6, .same_within = 12};
// The row, below the top edge, at which a box is measured again.
constexpr int kEdgeRow = 2;

constexpr double kMinScale = 0.6;
constexpr double kMaxScale = 2.0;

class ButtonScan {
 public:
  explicit ButtonScan(const ScreenFrame& frame) : frame_(frame) {}

  std::vector<PanelBox> run() {
    scan_rows<kScan>(
        frame_, [&](int x, int y) { return orange_sample(x, y); },
        [&](int start, int last, int y) { judge(start, last, y); });
    return std::move(found_);
  }

 private:
  bool orange(int x, int y) const { return orange_pixel(frame_.pixel(x, y)); }

  // The sample test reads the bytes directly, without the bounds test of pixel(): this is the one
  // loop over the whole frame, and the scan asks only for points inside it.
  bool orange_sample(int x, int y) const {
    const std::uint8_t* p =
        frame_.bgra.data() + (static_cast<std::size_t>(y) * frame_.width + x) * 4;
    return orange_pixel(Rgb{p[2], p[1], p[0]});
  }

  void judge(int start, int last, int y) {
    if (!kButton.run.holds(last - start)) return;
    const int left = walk_back(start, [&](int x) { return orange(x, y); });
    const int probe = left + kButton.probe;
    const auto down = [&](int row) { return orange(probe, row); };
    const int top = walk_back(y, down);
    const int bottom = walk_on(y, frame_.height, down);
    if (!kButton.extent.holds(bottom - top)) return;
    // The edges are measured again just below the top edge, where no caption crosses the box.
    const int row = top + kEdgeRow;
    const int middle = (start + last) / 2;
    const auto along = [&](int x) { return orange(x, row); };
    const int box_left = walk_back(middle, along);
    const int box_right = walk_on(middle, frame_.width, along);
    if (!kButton.run.holds(box_right - box_left)) return;
    if (near_found(found_, box_left, top, kButton.same_within)) return;
    found_.push_back({box_left, top, box_right - box_left + 1, bottom - top + 1});
  }

  const ScreenFrame& frame_;
  std::vector<PanelBox> found_;
};

}  // namespace

std::vector<PanelBox> owner_store_candidates(const ScreenFrame& frame) {
  return ButtonScan(frame).run();
}

OwnerStoreMatch detect_owner_store(const ScreenFrame& frame) {
  return detect_owner_store(frame, feature_tables());
}

OwnerStoreMatch detect_owner_store(const ScreenFrame& frame, const FeatureTables& tables,
                                   ScanOptions options) {
  const FeatureMap* sets[] = {&tables.reopen_features, &tables.owner_text_variant,
                              &tables.owner_reopened_variant};
  const int admit_width = tables.reopen_features.at("button").panel_width;
  std::vector<OwnerStoreMatch> found;
  for (const PanelBox& box : owner_store_candidates(frame)) {
    const double s = box.width / static_cast<double>(admit_width);
    if (s < kMinScale || s > kMaxScale) continue;
    const Rgb green =
        frame.pixel(box.left + round_coordinate(6 * s), box.top - round_coordinate(58 * s));
    if (!(green.g > green.r + 10 && green.g > green.b + 65)) continue;
    for (const FeatureMap* set : sets) {
      const TextFeature& button = set->at("button");
      const TextFeature& sold_label = set->at("sold");
      const double scale = box.width / static_cast<double>(button.panel_width);
      const auto close = match_owner_text(frame, box.left, box.top, scale, button, options);
      if (!close) continue;
      const auto sold = match_owner_text(frame, box.left, box.top, scale, sold_label, options);
      if (!sold) continue;
      found.push_back({{box.left + box.width / 2, box.top + box.height / 2},
                       {sold->x + round_coordinate(sold_label.width * sold->factor / 2),
                        sold->y + round_coordinate(sold_label.height * sold->factor / 2)},
                       std::min(close->score, sold->score)});
      break;
    }
  }
  if (found.size() != 1) throw NoUniqueOwnerStore();
  return found.front();
}

}  // namespace varn
