// The patch grid: where the 48 colours of a patch sample lie around their centre point. Every
// producer of samples (Desktop::patch, the dialog watch, the closure check, the relisting worker)
// cuts them on this grid and in this order, so samples of any origin compare with each other.
//
//   ScreenFrame f = desktop.region(x - kPatchHalfWidth, y - kPatchHalfHeight,
//                                  kPatchWidth, kPatchHeight);
//   PatchSample s = patch_sample(f, {kPatchHalfWidth, kPatchHalfHeight});
//
// Entry i is the colour at (cx - 55 + 10 * (i % 12), cy - 9 + 6 * (i / 12)): 4 rows (top first) of
// 12 columns (left first). The grid is symmetric about the centre and skips the centre itself.
#pragma once

#include "core/geometry.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"

namespace varn {

inline constexpr int kPatchWidth = 111;  // columns dx 0, 10, ..., 110 of the covered area
inline constexpr int kPatchHeight = 19;  // rows dy 0, 6, 12, 18 of the covered area
inline constexpr int kPatchHalfWidth = 55;
inline constexpr int kPatchHalfHeight = 9;
inline constexpr int kPatchColumns = 12;
inline constexpr int kPatchRows = 4;
inline constexpr int kPatchColumnStep = 10;
inline constexpr int kPatchRowStep = 6;
inline constexpr int kPatchColours = kPatchColumns * kPatchRows;  // 48

// The sample around `center`, a frame point; grid points outside the frame read (0, 0, 0).
PatchSample patch_sample(const ScreenFrame& frame, Point center);

}  // namespace varn
