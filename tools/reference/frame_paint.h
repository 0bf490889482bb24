// Small painting helpers for frames: the reference renderer paints with them, and tests build
// their frames with them.
//
//   ScreenFrame f = blank_frame(640, 480);                 // black
//   fill(f, {100, 50, 300, 100}, {40, 110, 190});        // a box (left, top, width, height)
//   put(f, 5, 5, {255, 255, 255});
#pragma once

#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "recognition/dialog_panels.h"

namespace varn::reference {

ScreenFrame blank_frame(int width, int height, Rgb colour = {0, 0, 0});

// Sets one pixel; positions outside the frame are ignored.
void put(ScreenFrame& frame, int x, int y, Rgb colour);

// Fills a box, clipped to the frame.
void fill(ScreenFrame& frame, const PanelBox& box, Rgb colour);

}  // namespace varn::reference
