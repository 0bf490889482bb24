// Captures follow the game window when it moves at the same size: every capture is a screen point
// bound to the window's rectangle at capture, so a plain shift keeps it valid, while a change of
// size makes it useless. These functions decide which case holds and make shifted copies; they
// keep no state, touch no file and never change their inputs.
//
//   WindowOffset d = window_offset(saved_rect, current_rect);   // ValueError when resized
//   DialogCalibration moved = move_calibration(cal, d.dx, d.dy);
//   Json loop = move_loop_captures(loop_config, current_rect);
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"

namespace varn {

inline constexpr const char* kGameSizeChangedMessage =
    "Game size changed. Capture the permit and dialogs at this size again.";

// How far the window's top-left corner moved, in screen pixels; (0, 0): it did not move.
struct WindowOffset {
  int dx = 0;
  int dy = 0;
  friend bool operator==(const WindowOffset&, const WindowOffset&) = default;
};

// One dialog's calibration in screen pixels: the point on its title (or message) with the patch
// sample taken there, and, for confirming by mouse, the OK button and (store-name dialog) the
// input field. A calibration is empty, or holds `header` and `sample` together.
struct DialogCalibration {
  std::optional<Point> header;
  PatchSample sample;
  std::optional<Point> field;
  std::optional<Point> ok;

  bool empty() const { return !header && sample.empty() && !field && !ok; }
  friend bool operator==(const DialogCalibration&, const DialogCalibration&) = default;
};

// (after.left - before.left, after.top - before.top). ValueError kGameSizeChangedMessage when the
// widths or heights differ, or when the shift cannot be held in screen coordinates (no real window
// pair gives one).
WindowOffset window_offset(const WindowRect& before, const WindowRect& after);

// The same for rectangles given as lists of values (a file's or a record's "rect"): also refused
// unless `before` and then `after` hold exactly four values (left, top, right, bottom).
WindowOffset window_offset(std::span<const int> before, std::span<const int> after);

// The values of a rectangle held as a JSON list (a file's or a record's "rect"), in order, when
// every one is an integer that fits a screen coordinate; nullopt otherwise. How many there are is
// for window_offset to judge.
std::optional<std::vector<int>> rect_values(const Json& rect);

// `cal` with `header`, `field` and `ok`, where present, moved by (dx, dy); the sample as it is.
// Moved points must fit screen coordinates, as they do for points inside a window rectangle that
// `window_offset` moved onto another window rectangle.
DialogCalibration move_calibration(const DialogCalibration& cal, int dx, int dy);

// The relisting settings record `config` re-bound to `rect`: a copy with the same members in the
// same order whose "rect" is the four values of `rect` and whose every "captures" entry has its
// "point" [x, y] moved by window_offset(config "rect", rect); everything else is carried over.
// Raises the ValueError of `window_offset` (an empty bound "rect" included) before building
// anything; a "rect" that is not four integers counts as one of another size. A capture point that
// is not two integers, or would leave screen coordinates, is refused with a ValueError too.
Json move_loop_captures(const Json& config, const WindowRect& rect);

}  // namespace varn
