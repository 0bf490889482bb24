#include "recognition/owner_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "recognition/pixel_classes.h"
#include "recognition/scale_factors.h"

namespace varn {
namespace {

constexpr double kRatio = 0.85;
constexpr int kReachX = 5;  // tries cover ox -5..5 and oy -4..4 around the expected place
constexpr int kReachY = 4;

// The label test of owner_label_pixel applied to the B, G, R bytes at `at`.
inline bool label_at(const std::uint8_t* at) {
  const int r = at[2];
  const int g = at[1];
  const int b = at[0];
  return r > 185 && g > 175 && b > 110 && r - g < 50;
}

struct ScaledPoints {
  std::vector<Point> points;
  std::vector<std::ptrdiff_t> offsets;  // bytes from the box origin's pixel to each point's
};

ScaledPoints scale_points(const std::vector<Point>& points, double factor, int width) {
  ScaledPoints out;
  out.points.reserve(points.size());
  out.offsets.reserve(points.size());
  for (const Point& p : points) {
    const Point q{round_coordinate(p.x * factor), round_coordinate(p.y * factor)};
    out.points.push_back(q);
    out.offsets.push_back((static_cast<std::ptrdiff_t>(q.y) * width + q.x) * 4);
  }
  return out;
}

// Misses of one list on the byte path, or -1 once they pass the budget. `base` is the byte index
// of the box origin's pixel; it may lie outside the frame as long as every point does not.
int byte_misses(const std::uint8_t* raw, std::ptrdiff_t base,
                const std::vector<std::ptrdiff_t>& offsets, bool want, int budget,
                bool early_stop) {
  int missed = 0;
  for (std::ptrdiff_t o : offsets) {
    if (label_at(raw + (base + o)) != want && ++missed > budget && early_stop) return -1;
  }
  return missed;
}

int pixel_misses(const ScreenFrame& frame, const std::vector<Point>& points, int x, int y,
                 bool want) {
  int missed = 0;
  for (const Point& p : points) missed += owner_label_pixel(frame.pixel(x + p.x, y + p.y)) != want;
  return missed;
}

}  // namespace

std::optional<OwnerTextMatch> match_owner_text(const ScreenFrame& frame, int left, int top,
                                               double scale, const TextFeature& reference,
                                               ScanOptions options) {
  if (reference.on.empty() || reference.off.empty()) return std::nullopt;
  const int n_on = static_cast<int>(reference.on.size());
  const int n_off = static_cast<int>(reference.off.size());
  const int on_budget = miss_budget(n_on, kRatio);
  const int off_budget = miss_budget(n_off, kRatio);
  const int W = frame.width;
  const std::uint8_t* raw = frame.bgra.data();
  // The expected origin uses the caller's scale, never the factor, so it is the same each time.
  const int sx = left + round_coordinate(reference.offset.x * scale);
  const int sy = top + round_coordinate(reference.offset.y * scale);

  std::optional<OwnerTextMatch> best;
  for (double factor : scale_factors(scale)) {
    const ScaledPoints on = scale_points(reference.on, factor, W);
    const ScaledPoints off = scale_points(reference.off, factor, W);
    int min_x = on.points[0].x, max_x = min_x, min_y = on.points[0].y, max_y = min_y;
    for (const auto* list : {&on.points, &off.points}) {
      for (const Point& p : *list) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
      }
    }
    for (int oy = -kReachY; oy <= kReachY; ++oy) {
      for (int ox = -kReachX; ox <= kReachX; ++ox) {
        const int x = sx + ox;
        const int y = sy + oy;
        int on_missed = 0;
        int off_missed = 0;
        const bool inside =
            x + min_x >= 0 && x + max_x < W && y + min_y >= 0 && y + max_y < frame.height;
        if (options.byte_path && inside) {
          const std::ptrdiff_t base = (static_cast<std::ptrdiff_t>(y) * W + x) * 4;
          on_missed = byte_misses(raw, base, on.offsets, true, on_budget, options.early_stop);
          if (on_missed < 0 || on_missed > on_budget) continue;
          off_missed = byte_misses(raw, base, off.offsets, false, off_budget, options.early_stop);
          if (off_missed < 0) continue;
        } else {
          on_missed = pixel_misses(frame, on.points, x, y, true);
          if (static_cast<double>(n_on - on_missed) / n_on < kRatio) continue;
          off_missed = pixel_misses(frame, off.points, x, y, false);
        }
        const double on_ratio = static_cast<double>(n_on - on_missed) / n_on;
        const double off_ratio = static_cast<double>(n_off - off_missed) / n_off;
        if (off_ratio < kRatio) continue;
        const double score = (on_ratio + off_ratio) / 2;
        if (!best || score > best->score) best = OwnerTextMatch{score, x, y, factor};
      }
    }
  }
  return best;
}

}  // namespace varn
