#include "automations/sale_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "core/error.h"
#include "core/rounding.h"
#include "recognition/box_scan.h"
#include "recognition/feature_tables.h"
#include "recognition/pixel_classes.h"

namespace varn {

namespace {

// The coarse scan: every eighth pixel of every eighth row; a run survives four misses and ends at
// the fifth, and samples go 40 columns past the right edge, so every run ends.
constexpr RunScan kScan{.step = 8, .misses_that_end = 5, .past_right_edge = 40};
constexpr int kMinRun = 80;  // first-to-last pink sample distance of a panel, px
constexpr int kMaxRun = 320;
constexpr double kPanelUnits = 149;  // the pink panel's width in dialog units
constexpr double kTitleRatio = 0.96;
constexpr int kDuplicateDistance = 16;  // headers nearer than this in x and y are one dialog

int R(double v) { return static_cast<int>(round_even(v)); }
int T(double v) { return static_cast<int>(std::trunc(v)); }

int min_channel(Rgb c) { return std::min({c.r, c.g, c.b}); }
bool dark(Rgb c) { return min_channel(c) < 120; }

// Calls `on_run(start, last)` for each pink run of row `y`, in the order the runs end.
template <typename OnRun>
void scan_row(const ScreenFrame& frame, int y, OnRun&& on_run) {
  for_each_run<kScan>(
      frame.width, [&](int x) { return sale_pink(frame.pixel(x, y)); }, on_run);
}

// One candidate dialog: the top-left corner of its pink panel and its scale.
struct Candidate {
  int left = 0;
  int top = 0;
  double scale = 1;

  Point point(int px, int py) const { return {left + R(px * scale), top + R(py * scale)}; }
};

// The share of `cells` whose pixel, sampled from `box` with rule S, is dark (`want_dark`) or
// light.
double title_share(const ScreenFrame& frame, const std::vector<Point>& cells, double scale,
                   Point box, int (*S)(double), bool want_dark) {
  int hits = 0;
  for (const Point& cell : cells) {
    hits += dark(frame.pixel(box.x + S(cell.x * scale), box.y + S(cell.y * scale))) == want_dark;
  }
  return static_cast<double>(hits) / static_cast<double>(cells.size());
}

// The off share is computed only when the on share passes.
bool title_matches(const ScreenFrame& frame, const CellMask& title, const Candidate& c, Point box,
                   int (*S)(double)) {
  return title_share(frame, title.on, c.scale, box, S, true) >= kTitleRatio &&
         title_share(frame, title.off, c.scale, box, S, false) >= kTitleRatio;
}

// Searches the title around its expected place and moves the candidate's origin onto it.
bool find_title(const ScreenFrame& frame, const CellMask& title, Candidate& c) {
  for (int oy = -2; oy <= 2; ++oy) {
    for (int ox = -2; ox <= 2; ++ox) {
      Point box = c.point(1, -33);
      box.x += ox;
      box.y += oy;
      for (int (*S)(double) : {R, T}) {
        if (title_matches(frame, title, c, box, S)) {
          c.left += ox;
          c.top += oy;
          return true;
        }
      }
    }
  }
  return false;
}

class SaleDialogSearch {
 public:
  SaleDialogSearch(const ScreenFrame& frame, const CellMask& title)
      : frame_(frame), title_(title) {}

  SalePoints run() {
    for (int y = 0; y < frame_.height; y += kScan.step) {
      scan_row(frame_, y, [&](int start, int last) { examine(start, last, y); });
    }
    if (results_.size() != 1) throw NoUniqueSaleDialog();
    return results_.front();
  }

 private:
  bool pink(int x, int y) const { return sale_pink(frame_.pixel(x, y)); }

  void examine(int start, int last, int y) {
    if (last - start < kMinRun || last - start > kMaxRun) return;
    Candidate c;
    c.left = start;
    while (c.left > 0 && pink(c.left - 1, y)) --c.left;
    int right = last;
    while (right + 1 < frame_.width && pink(right + 1, y)) ++right;
    c.top = y;
    while (c.top > 0 && pink(c.left + 2, c.top - 1)) --c.top;

    // One examination per panel: later rows through the same panel measure the same corner. The
    // corner is never negative, so division rounds down.
    const std::optional<double> scale = sale_panel_scale(right - c.left + 1);
    const std::pair<int, int> cell{c.left / 4, c.top / 4};
    if (visited_.count(cell) || !scale) return;
    visited_.insert(cell);
    c.scale = *scale;

    if (!find_title(frame_, title_, c)) return;
    for (const Point& p : {c.point(3, 3), c.point(3, 31), c.point(3, 59)}) {
      if (!sale_pink(frame_.pixel(p.x, p.y))) return;
    }
    for (const Point& p : {c.point(250, 12), c.point(250, 40)}) {
      if (min_channel(frame_.pixel(p.x, p.y)) <= 220) return;
    }
    const Point ok = c.point(208, 135);
    if (!orange_pixel(frame_.pixel(ok.x, ok.y + R(7 * c.scale)))) return;
    for (int dy : {-2, 0, 2}) {
      for (int dx : {-2, 0, 2}) {
        const Point p = c.point(13 + dx, 95 + dy);
        if (min_channel(frame_.pixel(p.x, p.y)) <= 210) throw ValueError(kSaleBundleMessage);
      }
    }

    const SalePoints found{c.point(176, 12), c.point(176, 40), ok, c.point(28, -27)};
    const bool duplicate = std::any_of(results_.begin(), results_.end(), [&](const SalePoints& r) {
      return std::abs(r.header.x - found.header.x) < kDuplicateDistance &&
             std::abs(r.header.y - found.header.y) < kDuplicateDistance;
    });
    if (!duplicate) results_.push_back(found);
  }

  const ScreenFrame& frame_;
  const CellMask& title_;
  std::vector<SalePoints> results_;
  std::set<std::pair<int, int>> visited_;
};

}  // namespace

bool sale_pink(Rgb c) {
  return c.r > 165 && c.g > 60 && c.g < 145 && c.b > 100 && c.b < 170 && c.r > c.g + 50 &&
         c.b > c.g + 20;
}

std::vector<PinkRun> sale_row_runs(const ScreenFrame& frame, int y) {
  std::vector<PinkRun> runs;
  scan_row(frame, y, [&](int start, int last) { runs.push_back({start, last}); });
  return runs;
}

std::optional<double> sale_panel_scale(int panel_width) {
  const double scale = round_even(panel_width / kPanelUnits * 8) / 8;
  if (scale < 0.6 || scale > 2) return std::nullopt;
  return scale;
}

SalePoints detect_sale_dialog(const ScreenFrame& frame) {
  return SaleDialogSearch(frame, feature_tables().sale_title).run();
}

}  // namespace varn
