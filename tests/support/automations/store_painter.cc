#include "support/automations/store_painter.h"

namespace varn::testing {

void paint_control(ScreenFrame& screen, Point center, int seed) {
  fill_rect(screen, center.x - 55, center.y - 9, center.x + 56, center.y + 10, {50, 40, 30});
  for (int column = 0; column < 12; ++column) {
    if ((column + seed) % 3 != 0) continue;
    const int x = center.x - 55 + 10 * column;
    fill_rect(screen, x - 2, center.y - 9, x + 3, center.y + 10, {250, 230, 180});
  }
}

void erase_control(ScreenFrame& screen, Point center, Rgb scene) {
  fill_rect(screen, center.x - 55, center.y - 9, center.x + 56, center.y + 10, scene);
}

}  // namespace varn::testing
