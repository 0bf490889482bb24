// "Varnlo Dialogs.json": the store-name dialog and failure-popup calibrations kept across restarts,
// bound to the game window's rectangle at saving. They come back only while the window has the
// same width and height, moved to where the window is now; and the six capture indicators that say
// which captures are usable for the current window.
//
//   write_dialog_captures(folder / "Varnlo Dialogs.json", target.rect(), dialog_cal, retry_cal);
//   if (auto saved = read_dialog_captures(path, target.rect())) {
//     if (dialog_cal.empty()) dialog_cal = saved->name;
//   }
//   CaptureIndicators ready = capture_indicators(target, dialog_cal, dialog_target, retry_cal,
//                                                retry_target, capture_window_valid);
//
// File form: {"format": "varnlo-dialogs", "version": 1, "rect": [l, t, r, b], "name": {...},
// "retry": {...}} on one line, a calibration as {"header": [x, y], "sample": [[r, g, b] x 48],
// "field": [x, y], "ok": [x, y]} (field and ok only when captured; {} for no calibration).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/geometry.h"
#include "settings/target.h"
#include "settings/window_moves.h"

namespace varn {

// The settings size limit of the dialog captures file, for both its reader and its writer.
inline constexpr std::size_t DIALOG_CAPTURES_MAX_BYTES = 16384;

inline constexpr const char* kDialogCapturesTooLargeMessage =
    "Dialog captures exceed the settings size limit.";

// Both calibrations as the file gives them back; an empty calibration: nothing saved for it.
struct DialogCaptures {
  DialogCalibration name;
  DialogCalibration retry;
  friend bool operator==(const DialogCaptures&, const DialogCaptures&) = default;
};

// The game window a calibration was captured or restored in. A calibration counts only while its
// binding equals the permit target's identity and rectangle.
struct CalibrationBinding {
  WindowIdentity identity;
  WindowRect rect;
  friend bool operator==(const CalibrationBinding&, const CalibrationBinding&) = default;
};

// Which captures are usable for the current game window, in the order the setup summary lists
// them. There is no failure-popup field.
struct CaptureIndicators {
  bool permit = false;
  bool name_header = false;
  bool name_field = false;
  bool name_ok = false;
  bool retry_header = false;
  bool retry_ok = false;
  friend bool operator==(const CaptureIndicators&, const CaptureIndicators&) = default;
};

// The saved calibrations moved onto the window rectangle `rect`, or nullopt when the file is
// missing, unreadable, larger than 16384 bytes, not JSON of format "varnlo-dialogs" version 1,
// saved at another window size (or without "rect"), or when either calibration is faulty (points
// not two integers inside the saved rectangle, a sample not 48 colours of three integers 0-255 or
// not distinctive). Never throws; the file is left as it is.
std::optional<DialogCaptures> read_dialog_captures(const std::filesystem::path& path,
                                                   const WindowRect& rect);

// The file text for `rect` and the two calibrations (empty ones as {}), as the writer stores it.
std::string dialog_captures_text(const WindowRect& rect, const DialogCalibration& name,
                                 const DialogCalibration& retry);

// Replaces the file atomically (temporary ".varn-dialog-..." in the same folder). The calibrations
// are written as given, unchecked. ValueError kDialogCapturesTooLargeMessage when the text would
// pass `max_bytes` (16384; tests lower it to reach the refusal with real captures), before any
// file is made; OS errors of creating, writing or replacing pass on, and no temporary file is
// left behind.
void write_dialog_captures(const std::filesystem::path& path, const WindowRect& rect,
                           const DialogCalibration& name, const DialogCalibration& retry,
                           std::size_t max_bytes = DIALOG_CAPTURES_MAX_BYTES);

// The six indicators. `target` is absent while no permit is captured; a binding that is absent
// never matches; `window_valid` says whether the captured window is still there with the captured
// identity and rectangle.
CaptureIndicators capture_indicators(const std::optional<Target>& target,
                                     const DialogCalibration& name,
                                     const std::optional<CalibrationBinding>& name_target,
                                     const DialogCalibration& retry,
                                     const std::optional<CalibrationBinding>& retry_target,
                                     bool window_valid = true);

}  // namespace varn
