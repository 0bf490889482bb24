#include "ui/window/scroll_steps.h"

#include <algorithm>
#include <cstdlib>

namespace varn::ui {

std::optional<int> wheel_units(int delta) {
  if (delta == 0) return std::nullopt;
  // |delta| without overflow for INT_MIN: the quotient fits, the absolute value might not.
  const int notches = delta > 0 ? delta / kWheelNotch : -(delta / kWheelNotch);
  const int units = std::max(1, notches);
  return delta > 0 ? -units : units;
}

std::optional<int> wheel_button_delta(int button) {
  if (button == 4) return kWheelNotch;
  if (button == 5) return -kWheelNotch;
  return std::nullopt;
}

int reveal_units(int top, int height, int canvas_height) {
  if (top < 0) return -std::max(1, (-top + 15) / 16);
  const int bottom = top + height;
  if (bottom > canvas_height) return std::max(1, (bottom - canvas_height + 15) / 16);
  return 0;
}

int nav_button_need(int requested_width, int text_width) {
  return std::max(requested_width, text_width + 24);
}

int sidebar_shell_width(std::span<const int> needs) {
  int content = 76;
  for (int need : needs) content = std::max(content, need);
  return content + 22;
}

}  // namespace varn::ui
