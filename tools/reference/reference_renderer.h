// The reference renderer: the game's shop dialogs and the player's own store window, drawn into a
// ScreenFrame at any scale in Varnlo's own bitmap font. The shipped feature tables are recorded
// from these drawings, and the tests and the simulated game paint with them, so whole runs go
// through the real recognisers.
//
//   ScreenFrame frame = blank_frame(1280, 720);
//   ShopDialogLayout d = render_shop_dialog(ShopDialog::kName, 1.0, {100, 50}, frame);
//   // d.panel == {100, 50, 518, 140}; d.ok == {468, 233}; *d.field == {357, 141}
//   OwnerStoreLayout s = render_owner_store(OwnerStore::kFirst, 1.0, {600, 300}, frame);
//   // s.button: the orange Close Store box; s.sold: the Sold Items label's box
//
// Every drawing is made at reference scale (the sizes of the feature tables) and then painted at
// `scale`: reference pixel u covers frame pixels round(u * scale) to round((u + 1) * scale) - 1
// from `top_left` (halves to even), so at scale 1 the frame holds the reference drawing exactly.
// Pixels outside the frame are clipped.
#pragma once

#include <optional>

#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "recognition/dialog_panels.h"

namespace varn::reference {

// Colours of the drawings, each on the stated side of the recognisers' colour classes.
inline constexpr Rgb kPanelBlue{44, 112, 196};     // blue_pixel
inline constexpr Rgb kTextWhite{250, 250, 250};    // white_pixel; also the field's fill
inline constexpr Rgb kTitleNavy{24, 44, 96};       // no class: the band behind a header
inline constexpr Rgb kButtonOrange{238, 130, 40};  // orange_pixel, and the OK test
inline constexpr Rgb kLabelCream{255, 238, 186};   // owner_label_pixel, not white_pixel
inline constexpr Rgb kFooterGrey{72, 66, 62};      // no class
inline constexpr Rgb kFieldEdge{150, 150, 160};    // no class
inline constexpr Rgb kCancelGrey{118, 118, 126};   // no class
inline constexpr Rgb kStoreBrown{50, 42, 38};      // no class
inline constexpr Rgb kStoreShade{32, 28, 26};      // no class
inline constexpr Rgb kCoinGreen{64, 196, 72};      // the own store's green check

enum class ShopDialog {
  kName,          // the store-name dialog: header, name field, OK and Cancel
  kRetry,         // the failure popup that reports the place as unavailable
  kClose,         // the close-store confirmation
  kCloseVariant,  // the close-store confirmation in its second, larger layout
};

enum class OwnerStore {
  kFirst,        // the store window as first opened (Close Store box 98 px wide)
  kTextVariant,  // a further rendering of the same captions (box 99 px wide)
  kReopened,     // as drawn after a reopen (box 157 px wide)
};

// Where the parts of a painted dialog are, in frame pixels.
struct ShopDialogLayout {
  PanelBox dialog;             // the whole drawing: blue panel and the footer below it
  PanelBox panel;              // the blue panel
  PanelBox header;             // the header text's box
  Point ok;                    // the OK button's point
  std::optional<Point> field;  // the name field's point ("name" only)
};

struct OwnerStoreLayout {
  PanelBox window;   // the whole store window
  PanelBox button;   // the orange Close Store box
  PanelBox caption;  // the Close Store caption's box
  PanelBox sold;     // the Sold Items label's box
  Point green;       // a pixel of the green mark above the button
};

// The layout without painting anything.
ShopDialogLayout shop_dialog_layout(ShopDialog kind, double scale, Point top_left);
OwnerStoreLayout owner_store_layout(OwnerStore style, double scale, Point top_left);

// Paints the dialog (or store window) with its top-left corner at `top_left` and returns where
// its parts landed.
ShopDialogLayout render_shop_dialog(ShopDialog kind, double scale, Point top_left,
                                    ScreenFrame& frame);
OwnerStoreLayout render_owner_store(OwnerStore style, double scale, Point top_left,
                                    ScreenFrame& frame);

}  // namespace varn::reference
