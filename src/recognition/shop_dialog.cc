#include "recognition/shop_dialog.h"

#include <algorithm>
#include <cmath>

#include "recognition/pixel_classes.h"
#include "recognition/scale_factors.h"

namespace varn {
namespace {

constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 2.0;
constexpr double kRatio = 0.9;
constexpr int kReachX = 6;  // the search covers ox -6..6 and oy -5..5 around the centre
constexpr int kReachY = 5;
constexpr HeightRange kNameHeights{110, 155};
constexpr HeightRange kRetryHeights{58, 100};
constexpr HeightRange kCloseHeights{55, 110};  // a close record without its own range

std::optional<HeightRange> height_window(std::string_view kind, const TextFeature& record) {
  if (kind == "name") return kNameHeights;
  if (kind == "retry") return kRetryHeights;
  if (kind == "close") return record.height_range.value_or(kCloseHeights);
  return std::nullopt;
}

struct Candidate {
  double score;
  int x;
  int y;
  double factor;
};

// Counts the points of `points` at (x, y) whose whiteness is `want`, or nullopt once the misses
// pass `budget` (when early stops are on) or the ratio falls below 0.9.
std::optional<int> count_hits(const ScreenFrame& frame, const std::vector<Point>& points, int x,
                              int y, bool want, int budget, bool early_stop) {
  int misses = 0;
  for (const Point& p : points) {
    if (white_pixel(frame.pixel(x + p.x, y + p.y)) != want) {
      if (++misses > budget && early_stop) return std::nullopt;
    }
  }
  const int hits = static_cast<int>(points.size()) - misses;
  if (static_cast<double>(hits) / static_cast<double>(points.size()) < kRatio) return std::nullopt;
  return hits;
}

std::vector<Point> scaled(const std::vector<Point>& points, double factor) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const Point& p : points) {
    out.push_back({round_coordinate(p.x * factor), round_coordinate(p.y * factor)});
  }
  return out;
}

bool ok_colour(Rgb c) { return c.r > 170 && c.g > 65 && c.r > c.b + 70; }

bool field_bright(Rgb c) { return std::min({c.r, c.g, c.b}) > 210; }

}  // namespace

const std::vector<std::string>& default_dialog_kinds() {
  static const std::vector<std::string> kinds = {"name", "retry"};
  return kinds;
}

std::optional<ShopDialogMatch> search_dialog_record(const ScreenFrame& frame, const PanelBox& panel,
                                                    std::string_view kind,
                                                    const TextFeature& record,
                                                    ScanOptions options) {
  const std::optional<HeightRange> window = height_window(kind, record);
  if (!window || record.on.empty() || record.off.empty() || !record.ok_offset) return std::nullopt;
  if (kind == "name" && !record.field_offset) return std::nullopt;
  const double s = panel.width / static_cast<double>(record.panel_width);
  if (s < kMinScale || s > kMaxScale) return std::nullopt;
  const double h = panel.height / s;
  if (h < window->lo || h > window->hi) return std::nullopt;

  const bool close = kind == "close";
  std::vector<double> factors = scale_factors(s);
  if (close) {
    std::stable_sort(factors.begin(), factors.end(),
                     [s](double a, double b) { return std::abs(a - s) < std::abs(b - s); });
  }
  const int sx = panel.left + round_coordinate(record.offset.x * s);
  const int sy = panel.top + round_coordinate(record.offset.y * s);
  const int n_on = static_cast<int>(record.on.size());
  const int n_off = static_cast<int>(record.off.size());
  const int on_budget = miss_budget(n_on, kRatio);
  const int off_budget = miss_budget(n_off, kRatio);

  std::optional<Candidate> best;
  auto search = [&] {
    for (double f : factors) {
      const std::vector<Point> on = scaled(record.on, f);
      const std::vector<Point> off = scaled(record.off, f);
      for (int oy = -kReachY; oy <= kReachY; ++oy) {
        for (int ox = -kReachX; ox <= kReachX; ++ox) {
          const int x = sx + ox;
          const int y = sy + oy;
          const auto on_hits = count_hits(frame, on, x, y, true, on_budget, options.early_stop);
          if (!on_hits) continue;
          const auto off_hits = count_hits(frame, off, x, y, false, off_budget, options.early_stop);
          if (!off_hits) continue;
          const double score =
              (static_cast<double>(*on_hits) / n_on + static_cast<double>(*off_hits) / n_off) / 2;
          if (!best || score > best->score) best = Candidate{score, x, y, f};
          // A perfect score cannot be bettered and ties keep the earlier candidate.
          if (close && score == 1.0) return;
        }
      }
    }
  };
  search();
  if (!best) return std::nullopt;

  ShopDialogMatch m;
  m.kind = std::string(kind);
  m.score = best->score;
  m.header = {best->x + round_coordinate(record.width * best->factor / 2),
              best->y + round_coordinate(record.height * best->factor / 2)};
  m.ok = {panel.left + round_coordinate(record.ok_offset->x * s),
          panel.top + round_coordinate(record.ok_offset->y * s)};
  if (!ok_colour(frame.pixel(m.ok.x, m.ok.y + round_coordinate(7 * s)))) return std::nullopt;
  if (kind == "name") {
    const Point field{panel.left + round_coordinate(record.field_offset->x * s),
                      panel.top + round_coordinate(record.field_offset->y * s)};
    for (int dx : {-80, 0, 80}) {
      if (!field_bright(frame.pixel(field.x + round_coordinate(dx * s), field.y))) {
        return std::nullopt;
      }
    }
    m.field = field;
  }
  return m;
}

ShopDialogMatch detect_shop_dialog(const ScreenFrame& frame) {
  return detect_shop_dialog(frame, default_dialog_kinds());
}

ShopDialogMatch detect_shop_dialog(const ScreenFrame& frame,
                                   const std::vector<std::string>& kinds) {
  return detect_shop_dialog(frame, kinds, feature_tables());
}

ShopDialogMatch detect_shop_dialog(const ScreenFrame& frame, const std::vector<std::string>& kinds,
                                   const FeatureTables& tables, ScanOptions options) {
  auto wanted = [&](const std::string& kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  };
  std::vector<ShopDialogMatch> found;
  for (const PanelBox& panel : dialog_panels(frame)) {
    for (const auto& [kind, record] : tables.dialog_features) {
      if (!wanted(kind)) continue;
      std::vector<const TextFeature*> records = {record.get()};
      if (kind == "close" && tables.close_text_variant) {
        records.push_back(tables.close_text_variant.get());
        std::stable_sort(records.begin(), records.end(), [&](const auto* a, const auto* b) {
          return std::abs(panel.width / static_cast<double>(a->panel_width) - 1) <
                 std::abs(panel.width / static_cast<double>(b->panel_width) - 1);
        });
      }
      for (const TextFeature* r : records) {
        if (auto m = search_dialog_record(frame, panel, kind, *r, options)) {
          found.push_back(std::move(*m));
          break;
        }
      }
      // More than one result can never become exactly one again.
      if (found.size() > 1) throw NoUniqueShopDialog();
    }
  }
  if (found.size() != 1) throw NoUniqueShopDialog();
  return std::move(found.front());
}

}  // namespace varn
