// The patch grid: where the 48 colours of a patch sample lie around their centre point. Every
// producer of samples (Desktop::patch, the dialog watch, the closure check, the relisting worker)
// cuts them on this grid and in this order, so samples of any origin compare with each other.
//
//   ScreenFrame f = desktop.region(x - PATCH_HALF_WIDTH, y - PATCH_HALF_HEIGHT,
//                                  PATCH_WIDTH, PATCH_HEIGHT);
//   PatchSample s = patch_sample(f, {PATCH_HALF_WIDTH, PATCH_HALF_HEIGHT});
//
// Entry i is the colour at (cx - 55 + 10 * (i % 12), cy - 9 + 6 * (i / 12)): 4 rows (top first) of
// 12 columns (left first). The grid is symmetric about the centre and skips the centre itself.
#pragma once

#include "core/geometry.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"

namespace varn {

inline constexpr int PATCH_WIDTH = 111;  // columns dx 0, 10, ..., 110 of the covered area
inline constexpr int PATCH_HEIGHT = 19;  // rows dy 0, 6, 12, 18 of the covered area
inline constexpr int PATCH_HALF_WIDTH = 55;
inline constexpr int PATCH_HALF_HEIGHT = 9;
inline constexpr int PATCH_COLUMNS = 12;
inline constexpr int PATCH_ROWS = 4;
inline constexpr int PATCH_COLUMN_STEP = 10;
inline constexpr int PATCH_ROW_STEP = 6;
inline constexpr int PATCH_COLOURS = PATCH_COLUMNS * PATCH_ROWS;  // 48

// The sample around `center`, a frame point; grid points outside the frame read (0, 0, 0).
PatchSample patch_sample(const ScreenFrame& frame, Point center);

}  // namespace varn
