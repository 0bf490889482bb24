// The game's scene of a permit run, as the simulated game (sim_game.cc) and the Win32 stand-in game
// (tests/windows/stand_in_scene.cc) both paint it: where things are in an 800 x 600 game window,
// their colours, and the click targets' sizes. Positions are window-relative pixels.
//
//   ScreenFrame frame = reference::blank_frame(800, 600);
//   permit_scene::paint_floor(frame);       // the market floor, the inventory and the permit
//   reference::render_shop_dialog(ShopDialog::kName, 1.0, permit_scene::kDialogAt, frame);
#pragma once

#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "recognition/dialog_panels.h"
#include "reference/frame_paint.h"

namespace varn::testing::permit_scene {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;

inline constexpr Point kDialogAt{141, 150};  // the name dialog and the failure popup
inline constexpr Point kStoreAt{40, 60};     // the own store window, 260 x 200
inline constexpr PanelBox kInventory{560, 380, 220, 200};
inline constexpr PanelBox kInventoryTabs{560, 380, 220, 18};
inline constexpr PanelBox kCashTab{668, 382, 40, 14};
inline constexpr PanelBox kPermitIcon{604, 424, 32, 32};

inline constexpr Rgb kBackground{24, 28, 36};
inline constexpr Rgb kInventoryGrey{80, 80, 88};
inline constexpr Rgb kTabGrey{60, 60, 66};
inline constexpr Rgb kCashTabLit{150, 150, 158};
inline constexpr Rgb kPermitPurple{150, 60, 160};

// Half sizes of the click targets around their points: the OK buttons (57 x 26) and the name
// field (195 x 22).
inline constexpr int kButtonHalfWidth = 28;
inline constexpr int kButtonHalfHeight = 13;
inline constexpr int kFieldHalfWidth = 97;
inline constexpr int kFieldHalfHeight = 11;

// What every frame of the scene shows below its windows: the floor, the inventory open on its Cash
// tab and the permit in it. Fills the whole frame.
inline void paint_floor(ScreenFrame& frame) {
  reference::fill(frame, {0, 0, frame.width, frame.height}, kBackground);
  reference::fill(frame, kInventory, kInventoryGrey);
  reference::fill(frame, kInventoryTabs, kTabGrey);
  reference::fill(frame, kCashTab, kCashTabLit);
  reference::fill(frame, kPermitIcon, kPermitPurple);
}

}  // namespace varn::testing::permit_scene
