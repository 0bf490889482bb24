// What the player has set up for the captured game window: the permit target, the two dialog
// calibrations with the windows they are bound to, the relisting settings (their captures in the
// order they were taken) and whether the last window check found the captured window where the
// target says. The setup flows change it; run starts and the indicators read it. Plain data: two
// states compare equal when every field does, so a test can prove that a refusal changed nothing.
//
//   SetupState before = flows.state;
//   flows.capture_permit();   // refused: Varnlo, not the game, is in front
//   EXPECT_EQ(flows.state, before);
//
// Invariants the flows keep: a calibration is empty or holds `header` and `sample` together
// (`field` and `ok` only beside a header); a binding is written only with a header, and a
// calibration counts only while its binding equals (target identity, target rect); points are
// absolute screen pixels.
#pragma once

#include <optional>

#include "automations/loop_settings.h"
#include "core/json.h"
#include "settings/dialog_captures.h"
#include "settings/target.h"
#include "settings/window_moves.h"

namespace varn::ui {

struct SetupState {
  // The captured permit; none until the first permit capture.
  std::optional<Target> target;
  // The store-name dialog: `header`, `sample`, and `field` and `ok` where captured.
  DialogCalibration dialog_cal;
  std::optional<CalibrationBinding> dialog_target;
  // The failure popup: `header`, `sample`, and `ok` where captured.
  DialogCalibration retry_cal;
  std::optional<CalibrationBinding> retry_target;
  // The relisting settings record ("Varnlo Loop.json"): "rect" is the window rectangle its
  // "captures" belong to ([] before any relisting capture).
  Json loop_config = default_loop_settings();
  // False while the captured window is closed, replaced, resized or away from the target's rect.
  bool capture_window_valid = true;

  friend bool operator==(const SetupState&, const SetupState&) = default;
};

}  // namespace varn::ui
