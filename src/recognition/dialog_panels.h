// The panel scan: the boxes of the large blue rectangles that are the game's dialogs.
//
//   for (const PanelBox& p : dialog_panels(frame)) {
//     // p.left, p.top: first blue column and row; p.width, p.height: inclusive extents
//     widest = std::max(widest, p.width);
//   }
//   bool any_dialog = !dialog_panels(frame).empty();
#pragma once

#include <vector>

#include "desktop/screen_frame.h"

namespace varn {

// A box of frame pixels with inclusive edges: width = right - left + 1, height = bottom - top + 1.
// Dialog panels and the orange button boxes of the own store use the same form.
struct PanelBox {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PanelBox&, const PanelBox&) = default;
};

// Every blue panel of the frame, in the order the scan found them: by scan row (top to bottom),
// then by the column at which their run closed (left to right). Boxes whose left and top both lie
// within 15 pixels of a box found earlier are dropped. Never fails; an empty list means no panel.
std::vector<PanelBox> dialog_panels(const ScreenFrame& frame);

}  // namespace varn
