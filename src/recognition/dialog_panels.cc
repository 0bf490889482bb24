#include "recognition/dialog_panels.h"

#include <cstdlib>
#include <optional>

#include "recognition/pixel_classes.h"

namespace varn {
namespace {

// Scan geometry: one sample per 8 x 8 cell; five samples past the right edge close any run.
constexpr int kStep = 8;
constexpr int kPastRightEdge = 40;
constexpr int kMissesThatClose = 5;
constexpr int kMinRun = 240;
constexpr int kMaxRun = 1100;
constexpr int kProbeInset = 15;
constexpr int kInnerRow = 12;
constexpr int kMinExtent = 40;
constexpr int kMaxExtent = 300;
constexpr int kDuplicateDistance = 16;

struct Edges {
  int left, right, top, bottom;
};

class PanelScan {
 public:
  explicit PanelScan(const ScreenFrame& frame) : frame_(frame) {}

  std::vector<PanelBox> run() {
    for (int y = 0; y < frame_.height; y += kStep) scan_row(y);
    return std::move(panels_);
  }

 private:
  bool blue(int x, int y) const { return blue_pixel(frame_.pixel(x, y)); }

  void scan_row(int y) {
    std::optional<int> start;
    int last = 0;
    int gap = 0;
    for (int x = 0; x < frame_.width + kPastRightEdge; x += kStep) {
      // Samples at or past the right edge are never read and always miss.
      if (x < frame_.width && blue(x, y)) {
        if (!start) start = x;
        last = x;
        gap = 0;
        continue;
      }
      if (!start) continue;
      if (++gap < kMissesThatClose) continue;
      const int length = last - *start;
      if (length >= kMinRun && length <= kMaxRun) measure(*start, last, y);
      start.reset();
      gap = 0;
    }
  }

  // Follows contiguous blue from `left`/`right` outwards along row y.
  void walk_row(Edges& e, int y) const {
    while (e.left > 0 && blue(e.left - 1, y)) --e.left;
    while (e.right + 1 < frame_.width && blue(e.right + 1, y)) ++e.right;
  }

  // Follows contiguous blue up and down column left + 15 from row y (itself not tested).
  void walk_column(Edges& e, int y) const {
    const int probe = e.left + kProbeInset;
    e.top = e.bottom = y;
    while (e.top > 0 && blue(probe, e.top - 1)) --e.top;
    while (e.bottom + 1 < frame_.height && blue(probe, e.bottom + 1)) ++e.bottom;
  }

  void measure(int start, int last, int y) {
    Edges e{start, last, y, y};
    walk_row(e, y);
    walk_column(e, y);
    // Measured again from the panel's inside when that point is blue, so text or a field crossed
    // by the scan row cannot shorten the box.
    const int inner_y = e.top + kInnerRow;
    const int middle = (e.left + e.right) / 2;
    if (blue(middle, inner_y)) {
      e.left = e.right = middle;
      walk_row(e, inner_y);
      walk_column(e, inner_y);
    }
    const int extent = e.bottom - e.top;
    if (extent < kMinExtent || extent > kMaxExtent) return;
    for (const PanelBox& p : panels_) {
      if (std::abs(e.left - p.left) < kDuplicateDistance &&
          std::abs(e.top - p.top) < kDuplicateDistance) {
        return;
      }
    }
    panels_.push_back({e.left, e.top, e.right - e.left + 1, e.bottom - e.top + 1});
  }

  const ScreenFrame& frame_;
  std::vector<PanelBox> panels_;
};

}  // namespace

std::vector<PanelBox> dialog_panels(const ScreenFrame& frame) { return PanelScan(frame).run(); }

}  // namespace varn
