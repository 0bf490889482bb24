#include "recognition/dialog_panels.h"

#include "recognition/box_scan.h"
#include "recognition/pixel_classes.h"

namespace varn {
namespace {

// Scan geometry: one sample per 8 x 8 cell; five samples past the right edge close any run.
constexpr RunScan kScan{.step = 8, .misses_that_end = 5, .past_right_edge = 40};
constexpr BoxLimits kPanel{.run = {240, 1100}, .extent = {40, 300}, .probe = 15, .same_within = 16};
// The row, below the top edge, from which a panel is measured again.
constexpr int kInnerRow = 12;

struct Edges {
  int left, right, top, bottom;
};

class PanelScan {
 public:
  explicit PanelScan(const ScreenFrame& frame) : frame_(frame) {}

  std::vector<PanelBox> run() {
    scan_rows<kScan>(
        frame_, [&](int x, int y) { return blue(x, y); },
        [&](int start, int last, int y) {
          if (kPanel.run.holds(last - start)) measure(start, last, y);
        });
    return std::move(panels_);
  }

 private:
  bool blue(int x, int y) const { return blue_pixel(frame_.pixel(x, y)); }

  // Follows contiguous blue from `left`/`right` outwards along row y.
  void walk_row(Edges& e, int y) const {
    const auto along = [&](int x) { return blue(x, y); };
    e.left = walk_back(e.left, along);
    e.right = walk_on(e.right, frame_.width, along);
  }

  // Follows contiguous blue up and down column left + 15 from row y (itself not tested).
  void walk_column(Edges& e, int y) const {
    const int probe = e.left + kPanel.probe;
    const auto down = [&](int row) { return blue(probe, row); };
    e.top = walk_back(y, down);
    e.bottom = walk_on(y, frame_.height, down);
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
    if (!kPanel.extent.holds(e.bottom - e.top)) return;
    if (near_found(panels_, e.left, e.top, kPanel.same_within)) return;
    panels_.push_back({e.left, e.top, e.right - e.left + 1, e.bottom - e.top + 1});
  }

  const ScreenFrame& frame_;
  std::vector<PanelBox> panels_;
};

}  // namespace

std::vector<PanelBox> dialog_panels(const ScreenFrame& frame) { return PanelScan(frame).run(); }

}  // namespace varn
