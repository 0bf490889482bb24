// Paints stand-ins for the player's own store controls (Close Store, Sold Items) into a screen:
// distinctive 111 × 19 patches that patch samples recognise and that disappear when erased.
//
//   paint_control(desktop.screen, {900, 600}, 0);    // bright bars on a dark plate
//   erase_control(desktop.screen, {900, 600});       // the game scene again
#pragma once

#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "support/automations/sale_dialog_painter.h"

namespace varn::testing {

// Two controls with different `seed`s look different.
void paint_control(ScreenFrame& screen, Point center, int seed);
void erase_control(ScreenFrame& screen, Point center, Rgb scene = kGameScene);

}  // namespace varn::testing
