#include "settings/window_moves.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "core/error.h"

namespace varn {

namespace {

constexpr const char* kDamagedLoopCaptures = "Relisting captures are damaged. Capture them again.";

bool fits_int(std::int64_t v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Moves one coordinate; nullopt when the result leaves the range of screen coordinates.
std::optional<int> shifted(std::int64_t v, int d) {
  const std::int64_t moved = v + d;
  if (!fits_int(moved)) return std::nullopt;
  return static_cast<int>(moved);
}

}  // namespace

std::optional<std::vector<int>> rect_values(const Json& rect) {
  if (!rect.is_array()) return std::nullopt;
  std::vector<int> values;
  for (const Json& v : rect) {
    auto i = as_integer_in(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!i) return std::nullopt;
    values.push_back(static_cast<int>(*i));
  }
  return values;
}

WindowOffset window_offset(const WindowRect& before, const WindowRect& after) {
  // Shifts in 64 bits, as the sizes are: the difference of two screen coordinates may not fit
  // an int.
  if (before.width() != after.width() || before.height() != after.height()) {
    throw ValueError(kGameSizeChangedMessage);
  }
  const std::int64_t dx = std::int64_t{after.left} - before.left;
  const std::int64_t dy = std::int64_t{after.top} - before.top;
  if (!fits_int(dx) || !fits_int(dy)) throw ValueError(kGameSizeChangedMessage);
  return {static_cast<int>(dx), static_cast<int>(dy)};
}

WindowOffset window_offset(std::span<const int> before, std::span<const int> after) {
  if (before.size() != 4 || after.size() != 4) throw ValueError(kGameSizeChangedMessage);
  return window_offset(WindowRect{before[0], before[1], before[2], before[3]},
                       WindowRect{after[0], after[1], after[2], after[3]});
}

DialogCalibration move_calibration(const DialogCalibration& cal, int dx, int dy) {
  const auto move = [dx, dy](const std::optional<Point>& p) -> std::optional<Point> {
    if (!p) return std::nullopt;
    // Modular narrowing is defined; callers keep moved points on screen (see the header).
    return Point{static_cast<int>(std::int64_t{p->x} + dx),
                 static_cast<int>(std::int64_t{p->y} + dy)};
  };
  DialogCalibration moved = cal;
  moved.header = move(cal.header);
  moved.field = move(cal.field);
  moved.ok = move(cal.ok);
  return moved;
}

Json move_loop_captures(const Json& config, const WindowRect& rect) {
  std::optional<std::vector<int>> bound;
  if (config.is_object() && config.contains("rect")) bound = rect_values(config.at("rect"));
  if (!bound) throw ValueError(kGameSizeChangedMessage);
  const WindowOffset d =
      window_offset(*bound, std::vector<int>{rect.left, rect.top, rect.right, rect.bottom});

  Json moved = config;
  moved["rect"] = Json::array({rect.left, rect.top, rect.right, rect.bottom});
  auto captures = moved.find("captures");
  if (captures == moved.end()) return moved;
  if (!captures->is_object()) throw ValueError(kDamagedLoopCaptures);
  for (auto& [key, entry] : captures->items()) {
    (void)key;
    if (!entry.is_object() || !entry.contains("point")) throw ValueError(kDamagedLoopCaptures);
    Json& point = entry["point"];
    if (!point.is_array() || point.size() != 2) throw ValueError(kDamagedLoopCaptures);
    const auto x = as_integer(point[0]);
    const auto y = as_integer(point[1]);
    if (!x || !y || !fits_int(*x) || !fits_int(*y)) throw ValueError(kDamagedLoopCaptures);
    const auto mx = shifted(*x, d.dx);
    const auto my = shifted(*y, d.dy);
    if (!mx || !my) throw ValueError(kDamagedLoopCaptures);
    point = Json::array({*mx, *my});
  }
  return moved;
}

}  // namespace varn
