// The player's setup work on the Home, Store name and Retry popup pages, in plain C++: the
// dependent inputs, the capture indicators and the confirmation mode, following a moved game
// window, saving and restoring the dialog captures, capturing the store-name dialog and the
// failure popup at the cursor, and recognising a visible dialog in one step. The flows read the
// screen and the cursor only: none of them sends input to the game.
//
// Everything runs on the user-interface thread. The window builds one SetupFlows over its ports
// (its Tk variables and widgets, the desktop, the click session); tests build it over the real
// Desktop on a simulated world, in-memory variables and recording widgets.
//
//   SetupFlows flows({.desktop = desktop, .session = session, .scheduler = timers,
//                     .clock = clock, .variables = {...}, .inputs = inputs,
//                     .indicators = badges, .stop_run = [&] { app.stop(); },
//                     .dialog_settings_path = folder / "Varnlo Dialogs.json"});
//   flows.refresh_capture_indicators();        // once, at the end of the window's construction
//   flows.check_capture_window_when_due();      // every poll-loop pass while runs are not blocked
//   flows.capture_dialog("header");             // at the end of a countdown
//
// Refusals are ValueError with the player's sentence and come before the first change, so a
// refused flow leaves `state` and the page lines exactly as they were; OsError of the desktop
// passes on unchanged.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/clock.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"
#include "recognition/shop_dialog.h"
#include "session/click_session.h"
#include "ui/ports/scheduler.h"
#include "ui/ports/variables.h"
#include "ui/setup/dependent_controls.h"
#include "ui/setup/indicator_view.h"
#include "ui/setup/setup_state.h"

namespace varn::ui {

// The poll loop checks the captured window when at least this much monotonic time (seconds) has
// passed since the last check.
inline constexpr double kCaptureCheckInterval = 0.5;

// The recognisers the flows call; the real ones unless a test puts its own in.
struct Recognisers {
  // The one store-name dialog or failure popup in a frame of the game window.
  std::function<ShopDialogMatch(const ScreenFrame&)> shop_dialog = [](const ScreenFrame& frame) {
    return detect_shop_dialog(frame);
  };
};

// The window's Tk variables that the flows read or write.
struct SetupVariables {
  StringVariable& hint;         // the status card's line
  StringVariable& dialog_hint;  // the Store name page's capture line
  StringVariable& retry_hint;   // the Retry popup page's capture line
  BoolVariable& confirm_enter;  // true: Enter mode; false: mouse mode
  OptionSwitches switches;      // what the dependent inputs follow
};

struct SetupPorts {
  DesktopApi& desktop;
  // The window's one click session: following waits while a run is `active`.
  ClickSession& session;
  // The window's timers (the arming countdown steps).
  Scheduler& scheduler;
  // Monotonic seconds: the spacing of the window checks.
  Clock clock;
  SetupVariables variables;
  DependentInputs& inputs;
  IndicatorWidgets& indicators;
  // The window's stop: ends a run and cancels an armed countdown, writing its status texts.
  std::function<void()> stop_run;
  Recognisers recognisers{};
  // "Varnlo Dialogs.json" beside the settings file.
  std::filesystem::path dialog_settings_path;
};

class SetupFlows {
 public:
  explicit SetupFlows(SetupPorts ports, SetupState initial = {});
  SetupFlows(const SetupFlows&) = delete;
  SetupFlows& operator=(const SetupFlows&) = delete;

  SetupState state;

  // --- Dependent inputs and indicators ---

  // Brings the dependent inputs in line with the switches (nothing while the window is still being
  // built; Tk errors swallowed). Run by the write traces of the watched option variables.
  void refresh_setup_summary();
  // refresh_setup_summary, then every detail, the mouse-capture buttons and every badge from the
  // current captures and mode. Catches nothing.
  void refresh_capture_indicators();
  // The command of "Use Enter to confirm dialogs" (the variable already holds the new value):
  // stops a run or countdown, refreshes the indicators and shows the mode's sentence.
  void change_confirmation_mode();

  // --- Following the game window ---

  // While no run is active: moves the target, the calibrations bound to the target's window and
  // rect, and relisting captures taken at that rect along with a window that moved at the same
  // size, and marks the window valid. ValueError "Captured game closed. Capture the permit in the
  // new window." (the handle lost its identity), "Game size changed. Capture the permit and
  // dialogs at this size again."; OsError "Cannot read game window bounds.". A refusal moves
  // nothing. Changes memory only, never a file.
  void follow_idle_window();
  // Follows, then sets `capture_window_valid` to whether the window has the target's identity and
  // rect (false when following or a query failed); then refreshes the indicators. No ValueError
  // or OsError leaves it.
  void check_capture_window();
  // The poll loop's place: when the clock is at least kCaptureCheckInterval past
  // `capture_check_time`, stores a fresh reading there and checks; returns whether it checked.
  bool check_capture_window_when_due();

  // --- The dialog captures file ---

  // Refreshes the indicators, then writes both calibrations at the target's rect. A failed write
  // (OsError or ValueError) raises nothing: the hint reads "Capture works for this session, but
  // could not be saved: " and the error's text. Needs a target (std::logic_error without one).
  void persist_dialog_captures();
  // Fills each calibration that is empty from the saved ones when the file fits the target
  // window's size, binds them to the target and shows the restored lines; refreshes the
  // indicators unless nothing usable was saved. Restored calibrations are not checked against the
  // screen. Needs a target (std::logic_error without one).
  void restore_dialog_captures();

  // --- Capturing at the cursor ---

  // The store-name dialog: `action` "header" (its title: the patch sample there, which drops an
  // earlier field and OK), "field" or "ok" (checked against the saved header's sample). Then the
  // page line, the hint and persist_dialog_captures. std::invalid_argument for another action.
  void capture_dialog(std::string_view action);
  // The failure popup: "retry_header" for its message; any other action captures its OK button.
  void capture_retry(std::string_view action);

  // --- Recognising a visible dialog ---

  // One capture of the whole game window; the one store-name dialog or failure popup in it
  // replaces that dialog's calibration whole (header, sample, OK, and the field for the name
  // dialog), bound to the target. Ignores the confirmation mode.
  void detect_visible_dialog();

 private:
  // Whether `binding` is the target's (identity, rect).
  bool bound_to_target(const std::optional<CalibrationBinding>& binding) const;
  // The tests shared by both captures and the detection: a target, the game in front and at the
  // target's rect. Returns the target.
  const Target& require_focused_target(const char* no_target, const char* not_focused);
  CaptureIndicators flags() const;
  // The refusals of one dialog's captures at the cursor, in the order the tests run.
  struct CaptureSentences {
    const char* outside;      // the cursor is not over the game window
    const char* solid;        // the header sample is not distinctive
    const char* no_header;    // a second capture before the header
    const char* not_visible;  // the saved header no longer shows
  };
  // The tests of a capture at the cursor and the calibration it makes, before anything changes: a
  // header is exactly the cursor point with the patch sample there; a second capture is `current`
  // with the cursor point stored under `second`, once the saved header still shows.
  DialogCalibration capture_at_cursor(const DialogCalibration& current, bool header,
                                      std::optional<Point> DialogCalibration::*second,
                                      const CaptureSentences& say);

  SetupPorts ports_;
};

}  // namespace varn::ui
