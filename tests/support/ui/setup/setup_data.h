// Captures and settings that pass the checks without a screen behind them, for tests of the flows
// whose checks look only at what is stored (handler builders, arming, the complete relisting
// check): a full calibration at fixed offsets inside a window, and a relisting record that is
// ready to start in a window rectangle.
//
//   rig.flows.state.dialog_cal = full_calibration(scene.rect());
//   rig.flows.state.loop_config = ready_loop_config(scene.rect(), "1", "250");
//   capture_dialogs(rig.flows.state, scene.target());   // both bound, every key present
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/json.h"
#include "settings/break_config.h"
#include "settings/dialog_captures.h"
#include "settings/target.h"
#include "settings/window_moves.h"
#include "ui/setup/setup_state.h"

namespace varn::test {

// 48 colours, half of them bright: distinctive.
inline PatchSample striped_sample() {
  PatchSample sample;
  for (int i = 0; i < 48; ++i) sample.push_back(i % 2 ? Rgb{250, 250, 250} : Rgb{20, 20, 20});
  return sample;
}

// Header, sample, field and OK at fixed offsets from the window's top-left corner.
inline DialogCalibration full_calibration(const WindowRect& r) {
  return {.header = Point{r.left + 200, r.top + 160},
          .sample = striped_sample(),
          .field = Point{r.left + 200, r.top + 200},
          .ok = Point{r.left + 260, r.top + 240}};
}

// `target` becomes the permit, with both calibrations bound to its window and rectangle.
inline void capture_dialogs(ui::SetupState& s, const Target& target, DialogCalibration name,
                            DialogCalibration retry) {
  s.target = target;
  s.dialog_cal = std::move(name);
  s.dialog_target = CalibrationBinding{target.identity(), target.rect()};
  s.retry_cal = std::move(retry);
  s.retry_target = s.dialog_target;
}

// The same with full calibrations at fixed places (the popup has no field).
inline void capture_dialogs(ui::SetupState& s, const Target& target) {
  DialogCalibration retry = full_calibration(target.rect());
  retry.field.reset();
  capture_dialogs(s, target, full_calibration(target.rect()), std::move(retry));
}

// Valid Pacing settings with breaks and slow speed on.
inline BreakConfig breaks_on() {
  BreakConfig b;
  b.enabled = true;
  b.click_min = 40;
  b.click_max = 60;
  b.seconds_min = 2;
  b.seconds_max = 3;
  b.slow_enabled = true;
  return b;
}

inline Json sample_json(std::size_t colours) {
  Json sample = Json::array();
  for (std::size_t i = 0; i < colours; ++i) {
    sample.push_back(i % 2 ? Json::array({250, 250, 250}) : Json::array({20, 20, 20}));
  }
  return sample;
}

// A relisting record ready to start in `r`: every control captured (the confirmation ones too),
// a TO SELL reference for `quantity` and `price`.
inline Json ready_loop_config(const WindowRect& r, const std::string& quantity,
                              const std::string& price, bool confirm = true) {
  Json captures = Json::object();
  int n = 0;
  for (const char* key : {"etc", "cash", "item", "open", "confirm_header", "confirm_ok"}) {
    captures[key] = Json{{"point", Json::array({r.left + 50 + 20 * n, r.top + 60})},
                         {"sample", sample_json(std::string(key) == "item" ? 400 : 48)}};
    ++n;
  }
  const std::string mask = std::string(20, '1') + std::string(2110, '0');
  return Json{{"version", 1},
              {"rect", Json::array({r.left, r.top, r.right, r.bottom})},
              {"captures", captures},
              {"quantity", quantity},
              {"price", price},
              {"confirm", confirm},
              {"sale_reference", Json{{"quantity", quantity},
                                      {"price", price},
                                      {"quantity_mask", mask},
                                      {"price_mask", mask}}}};
}

}  // namespace varn::test
