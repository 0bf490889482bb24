#include "desktop/patch_grid.h"

namespace varn {

PatchSample patch_sample(const ScreenFrame& frame, Point center) {
  PatchSample sample;
  sample.reserve(PATCH_COLOURS);
  const int left = center.x - PATCH_HALF_WIDTH;
  const int top = center.y - PATCH_HALF_HEIGHT;
  for (int row = 0; row < PATCH_ROWS; ++row) {
    for (int column = 0; column < PATCH_COLUMNS; ++column) {
      sample.push_back(frame.pixel(left + PATCH_COLUMN_STEP * column, top + PATCH_ROW_STEP * row));
    }
  }
  return sample;
}

}  // namespace varn
