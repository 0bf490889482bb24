#include "support/automations/sale_dialog_painter.h"

#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rounding.h"
#include "recognition/feature_tables.h"
#include "reference/frame_paint.h"

namespace varn::testing {

namespace {

int R(double v) { return static_cast<int>(round_even(v)); }

// 5 × 7 digits, '#' ink. (The reference font carries only 0 and 1 of them.)
constexpr std::array<std::array<std::string_view, 7>, 10> kDigits = {{
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},
}};

class UnitPainter {
 public:
  UnitPainter(ScreenFrame& frame, Point origin, double scale)
      : frame_(frame), origin_(origin), scale_(scale) {}

  // Fills dialog units [x0, x1) × [y0, y1); every box is at least one pixel each way.
  void rect(int x0, int y0, int x1, int y1, Rgb colour) {
    const int px0 = origin_.x + R(x0 * scale_), py0 = origin_.y + R(y0 * scale_);
    const int px1 = std::max(origin_.x + R(x1 * scale_), px0 + 1);
    const int py1 = std::max(origin_.y + R(y1 * scale_), py0 + 1);
    fill_rect(frame_, px0, py0, px1, py1, colour);
  }

  void text(std::string_view digits, int x, int y, Rgb ink) {
    for (char ch : digits) {
      if (ch >= '0' && ch <= '9') {
        const auto& glyph = kDigits[ch - '0'];
        for (int gy = 0; gy < 7; ++gy) {
          for (int gx = 0; gx < 5; ++gx) {
            if (glyph[gy][gx] == '#') rect(x + gx, y + gy, x + gx + 1, y + gy + 1, ink);
          }
        }
      }
      x += 6;
    }
  }

 private:
  ScreenFrame& frame_;
  Point origin_;
  double scale_;
};

// Paints the title so that the recogniser's nearest-pixel sampling reads it back: above scale 1
// every cell owns its pixels; below it several cells share a sampled pixel, and each shared pixel
// takes the colour that costs the fewest misses (at most 4 letter cells may read light).
void paint_title(ScreenFrame& frame, Point box, double scale, bool truncated) {
  const CellMask& title = feature_tables().sale_title;
  const int w = R(56 * scale), h = R(12 * scale);
  const auto on_cell = [&title](int a, int b) {
    for (const Point& p : title.on) {
      if (p.x == a && p.y == b) return true;
    }
    return false;
  };
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      // Rounding samplers read cell a at R(a × scale), truncating ones at floor(a × scale).
      const auto cell = [&](int p, int last) {
        const double at = truncated ? std::ceil(p / scale) : std::floor((p + 0.5) / scale);
        return std::min(last, static_cast<int>(at));
      };
      const int a = cell(px, 55), b = cell(py, 11);
      set_pixel(frame, box.x + px, box.y + py, on_cell(a, b) ? kTitleInk : kDialogBody);
    }
  }
  if (scale >= 1 || truncated) return;

  std::map<std::pair<int, int>, std::pair<int, int>> shared;  // pixel -> (on cells, off cells)
  for (const Point& p : title.on) ++shared[{R(p.x * scale), R(p.y * scale)}].first;
  for (const Point& p : title.off) ++shared[{R(p.x * scale), R(p.y * scale)}].second;
  std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> mixed;
  for (const auto& [pixel, counts] : shared) {
    const bool ink = counts.first > 0;
    set_pixel(frame, box.x + pixel.first, box.y + pixel.second, ink ? kTitleInk : kDialogBody);
    if (counts.first > 0 && counts.second > 0) mixed.push_back({pixel, counts});
  }
  // Which mixed pixels to leave light: a knapsack over the budget of 4 light letter cells.
  constexpr int kBudget = 4;
  std::vector<std::vector<int>> best(mixed.size() + 1, std::vector<int>(kBudget + 1, 0));
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    for (int c = 0; c <= kBudget; ++c) {
      best[i + 1][c] = best[i][c];
      const int cost = mixed[i].second.first;
      if (cost <= c)
        best[i + 1][c] = std::max(best[i + 1][c], best[i][c - cost] + mixed[i].second.second);
    }
  }
  for (std::size_t i = mixed.size(), c = kBudget; i > 0; --i) {
    if (best[i][c] != best[i - 1][c]) {
      const auto& [pixel, counts] = mixed[i - 1];
      set_pixel(frame, box.x + pixel.first, box.y + pixel.second, kDialogBody);
      c -= static_cast<std::size_t>(counts.first);
    }
  }
}

}  // namespace

ScreenFrame game_frame(int width, int height, Rgb fill) {
  return reference::blank_frame(width, height, fill);
}

void set_pixel(ScreenFrame& frame, int x, int y, Rgb colour) {
  reference::put(frame, x, y, colour);
}

void fill_rect(ScreenFrame& frame, int x0, int y0, int x1, int y1, Rgb colour) {
  if (x1 > x0 && y1 > y0) reference::fill(frame, {x0, y0, x1 - x0, y1 - y0}, colour);
}

Point sale_dialog_point(Point origin, double scale, int ux, int uy) {
  return {origin.x + R(ux * scale), origin.y + R(uy * scale)};
}

void paint_sale_dialog(ScreenFrame& frame, const SaleDialogDrawing& d) {
  UnitPainter u(frame, d.origin, d.scale);
  u.rect(-6, -42, 306, 156, kDialogBody);
  if (d.title) {
    const Point box = sale_dialog_point(d.origin, d.scale, 1, -33);
    paint_title(frame, {box.x + d.title_shift.x, box.y + d.title_shift.y}, d.scale,
                d.truncated_title);
  }
  u.rect(0, 0, 149, 120, kSalePink);

  const Rgb border{150, 150, 150};
  u.rect(8, 90, 19, 101, border);
  u.rect(9, 91, 18, 100, kWhite);
  if (d.bundle) u.rect(11, 93, 16, 98, kFieldInk);

  const Rgb field_border{170, 170, 170};
  for (int y : {3, 31}) {
    u.rect(159, y, 301, y + 19, field_border);
    u.rect(160, y + 1, 300, y + 18, kWhite);
  }
  u.text(d.quantity, 166, 9, kFieldInk);
  u.text(d.price, 166, 37, kFieldInk);
  if (d.caret != Caret::kNone) {
    const std::string& text = d.caret == Caret::kQuantity ? d.quantity : d.price;
    const int x = 166 + 6 * static_cast<int>(text.size());
    const int y = d.caret == Caret::kQuantity ? 6 : 34;
    u.rect(x, y, x + 1, y + 13, kFieldInk);
  }

  u.rect(188, 126, 228, 148, kOkOrange);
}

}  // namespace varn::testing
