#include "desktop/patch_grid.h"

namespace varn {

PatchSample patch_sample(const ScreenFrame& frame, Point center) {
  PatchSample sample;
  sample.reserve(kPatchColours);
  const int left = center.x - kPatchHalfWidth;
  const int top = center.y - kPatchHalfHeight;
  for (int row = 0; row < kPatchRows; ++row) {
    for (int column = 0; column < kPatchColumns; ++column) {
      sample.push_back(frame.pixel(left + kPatchColumnStep * column, top + kPatchRowStep * row));
    }
  }
  return sample;
}

}  // namespace varn
