// Paints the game's TO SELL dialog into a frame at any dialog scale, for the recogniser's tests,
// its benchmark and the simulated game.
//
//   ScreenFrame frame = game_frame(800, 600);
//   paint_sale_dialog(frame, {.origin = {120, 140}, .scale = 1.5, .quantity = "5"});
//   SalePoints sale = detect_sale_dialog(frame);
//   // sale.quantity == sale_dialog_point({120, 140}, 1.5, 176, 12)
//
// Layout in dialog units, relative to the pink panel's top-left corner: the light dialog body
// spans x -6..306, y -42..156; the title "TO SELL" lies in the 56 × 12 box at (1, -33); the pink
// panel is 149 × 120 with the bundle box at (13, 95); the white quantity and price fields span
// x 160..300 around y 12 and y 40, their digits starting at x 166; the orange OK button spans
// x 188..228, y 126..148. Every length is scaled and rounded half to even like the recogniser's.
#pragma once

#include <optional>
#include <string>

#include "core/geometry.h"
#include "desktop/screen_frame.h"

namespace varn::testing {

inline constexpr Rgb kGameScene{40, 52, 70};
inline constexpr Rgb kDialogBody{214, 210, 200};
inline constexpr Rgb kSalePink{232, 118, 152};
inline constexpr Rgb kTitleInk{40, 40, 40};
inline constexpr Rgb kFieldInk{30, 30, 30};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kOkOrange{240, 150, 40};

// Which field shows the input caret.
enum class Caret { kNone, kQuantity, kPrice };

struct SaleDialogDrawing {
  Point origin{};          // the pink panel's top-left corner, frame pixels
  double scale = 1;        // a multiple of 1/8
  std::string quantity{};  // digits shown in the quantity field
  std::string price{};     // digits shown in the price field
  bool bundle = false;     // "Sell in a bundle" ticked
  Caret caret = Caret::kNone;
  bool title = true;    // false: the title is not drawn (its place shows the dialog body)
  Point title_shift{};  // the title drawn this many pixels away from its place
  // Draws the title for truncating samplers (cell a at pixel floor(a × scale)) instead of rounding
  // ones; scales of 1 and above only.
  bool truncated_title = false;
};

// A frame of the given size filled with the game scene's colour.
ScreenFrame game_frame(int width, int height, Rgb fill = kGameScene);

// Fills [x0, x1) × [y0, y1) of the frame, clipped to it.
void fill_rect(ScreenFrame& frame, int x0, int y0, int x1, int y1, Rgb colour);
void set_pixel(ScreenFrame& frame, int x, int y, Rgb colour);

void paint_sale_dialog(ScreenFrame& frame, const SaleDialogDrawing& drawing);

// The frame point of dialog point (ux, uy) of a dialog drawn at `origin` and `scale`.
Point sale_dialog_point(Point origin, double scale, int ux, int uy);

}  // namespace varn::testing
