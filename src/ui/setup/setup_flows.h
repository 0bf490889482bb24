// The player's setup work on the Home, Store name and Retry popup pages, in plain C++: the
// dependent inputs, the capture indicators and the confirmation mode, following a moved game
// window, saving and restoring the dialog captures, capturing the permit, the store-name dialog,
// the failure popup and the relisting controls at the cursor, recognising a visible dialog in one
// step, the relisting settings and their file, the dialog handlers a run carries, arming an
// action with its countdown, starting permit runs, tests, relisting runs and close-and-reopen on
// the click session, and the window's reaction to an error that escaped a callback. Captures and
// detection read the screen and the cursor only: none of them sends input to the game.
//
// Everything runs on the user-interface thread. The window builds one SetupFlows over its ports
// (its Tk variables and widgets, the desktop, the click session); tests build it over the real
// Desktop on a simulated world, in-memory variables and recording widgets.
//
//   SetupFlows flows({.desktop = desktop, .session = session, .scheduler = timers,
//                     .clock = clock, .variables = variables, .inputs = inputs,
//                     .indicators = badges, .stop_run = [&] { stop(); }, .run = run_control,
//                     .dialog_settings_path = folder / "Varnlo Dialogs.json",
//                     .loop_settings_path = folder / "Varnlo Loop.json"});
//   flows.refresh_capture_indicators();        // once, at the end of the window's construction
//   flows.check_capture_window();               // from the poll loop, every 0.5 s
//   flows.arm(SetupAction::kHeader);            // a button: 5 s of hints, then capture_dialog
//   flows.arm(SetupAction::kReopen, 0);         // the Close & reopen shortcut: at once
//   flows.start();                              // the Start / stop shortcut: no countdown
//
// Refusals of the captures are ValueError with the player's sentence and come before the first
// change, so a refused capture leaves `state` and the page lines exactly as they were (a relisting
// capture first drops the captures of another window rectangle); OsError of the desktop passes on
// unchanged. Arming and the run starts show their refusals in the hint and send a diagnostic event
// instead of raising them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automations/loop_settings.h"
#include "automations/sale_dialog.h"
#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"
#include "recognition/owner_store.h"
#include "recognition/shop_dialog.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/click_session.h"
#include "settings/break_config.h"
#include "settings/dialog_captures.h"
#include "ui/ports/scheduler.h"
#include "ui/ports/setup_action.h"
#include "ui/ports/variables.h"
#include "ui/setup/dependent_controls.h"
#include "ui/setup/indicator_view.h"
#include "ui/setup/setup_state.h"

namespace varn::ui {

// The recognisers the flows call; the real ones unless a test puts its own in.
struct Recognisers {
  // The one store-name dialog or failure popup in a frame of the game window.
  std::function<ShopDialogMatch(const ScreenFrame&)> shop_dialog = [](const ScreenFrame& frame) {
    return detect_shop_dialog(frame);
  };
  // The player's own store window (Close Store, Sold Items) in a frame of the game window.
  std::function<OwnerStoreMatch(const ScreenFrame&)> owner_store = [](const ScreenFrame& frame) {
    return detect_owner_store(frame);
  };
  // The one TO SELL dialog in a frame of the game window.
  std::function<SalePoints(const ScreenFrame&)> sale_dialog = [](const ScreenFrame& frame) {
    return detect_sale_dialog(frame);
  };
};

// The window's Tk variables that the flows read or write.
struct SetupVariables {
  StringVariable& hint;           // the status card's line
  StringVariable& dialog_hint;    // the Store name page's capture line
  StringVariable& retry_hint;     // the Retry popup page's capture line
  BoolVariable& confirm_enter;    // true: Enter mode; false: mouse mode
  OptionSwitches switches;        // what the dependent inputs follow (keep trying, auto naming...)
  StringVariable& rate;           // "Attempts / second", handed to the session as typed
  StringVariable& seconds;        // "Stop after (seconds)", handed to the session as typed
  StringVariable& store_name;     // the Store name page's entry
  BoolVariable& retry_enabled;    // "Dismiss this message and keep trying"
  StringVariable& loop_hint;      // the relisting panel's line
  StringVariable& loop_quantity;  // the relisting panel's "Quantity"
  StringVariable& loop_price;     // the relisting panel's "Mesos per item"
  BoolVariable& loop_confirm;     // "Open Store requires a confirmation"
};

// What the flows use of run control and of the window's update state. Every call is made on the
// user-interface thread; each must be set.
struct RunControlCalls {
  // The sentence that blocks runs while an update is required or installing; empty otherwise.
  std::function<std::string()> run_block_reason;
  // True while an update is being installed or an installed one waits for the restart.
  std::function<bool()> updating;
  // The Pacing page's settings, validated; ValueError with the page's sentence otherwise.
  std::function<BreakConfig()> read_break_settings;
  // Writes every setting (reports its failures itself, raises nothing).
  std::function<void()> save_settings;
  // Queues one diagnostic event of `event` kind for `action` with the error's text (empty: none).
  // Never raises.
  std::function<void(std::string_view event, std::string_view action, std::string_view reason)>
      remote_diagnostic;
  // Appends a run-journal record with run control's common fields, then `details` (an object).
  std::function<void(std::string_view event, const Json& details)> record_run;
  // Makes the first journal heartbeat of a run that just started due a minute from now.
  std::function<void()> start_heartbeat;
  // The label of the Start / stop shortcut ("Ctrl+Alt+S").
  std::function<std::string()> start_shortcut_label;
  // The key codes of the Emergency stop shortcut, which every handler and worker watches.
  std::function<std::vector<int>()> stop_keys;
};

// The largest settings files the flows write, bytes. Real captures stay far below both; tests
// lower them to reach the refusals with valid data.
struct SettingsSizeLimits {
  std::size_t loop_settings = kLoopSettingsMaxBytes;
  std::size_t dialog_captures = kDialogCapturesMaxBytes;
};

// The three kinds of run that `start` begins.
enum class RunKind {
  kPermit,     // double-click the permit until the own store opens
  kTest,       // one double-click pair, no handlers, no breaks
  kRelisting,  // a permit run that hands over to the relisting worker once the store is verified
};

// The reason a run stopped by an error that escaped a window callback ends with.
inline constexpr const char* kApplicationErrorReason = "Application error: stopped.";
// The status line after such an error.
inline constexpr const char* kApplicationErrorHint =
    "Application error: stopped. Diagnostics queued; restart Varnlo before trying again.";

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
  // The window's stop: ends a run and cancels an armed countdown (cancel_countdown), writing its
  // status texts.
  std::function<void()> stop_run;
  RunControlCalls run;
  Recognisers recognisers{};
  // "Varnlo Dialogs.json" and "Varnlo Loop.json" beside the settings file.
  std::filesystem::path dialog_settings_path;
  std::filesystem::path loop_settings_path;
  SettingsSizeLimits size_limits{};
};

class SetupFlows {
 public:
  explicit SetupFlows(SetupPorts ports, SetupState initial = {});
  // Cancels a pending countdown step, which would otherwise call into a destroyed object.
  ~SetupFlows();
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

  // --- The permit ---

  // The foreground window whose title holds "maple" (any case) and the cursor over it become the
  // target; the captures bound to another window or size are emptied, then the saved dialog
  // captures that fit are restored, relisting captures are shifted along with a same-size window.
  // ValueError "Focus MapleStory, not Varnlo." or "Hover inside the game over the permit.", OsError
  // of the cursor and bounds reads; a refusal leaves the previous target.
  void capture_permit();

  // --- Dialog handlers ---

  // A new store-name handler for the current window and mode with its own copy of the
  // calibration. ValueError when the calibration is not bound to the target's window, lacks a key
  // the mode needs (field and OK only in mouse mode with `submit`), or the store name is refused
  // (that sentence last). Changes nothing.
  std::unique_ptr<AutoName> auto_name_handler(bool submit = true);
  // A new failure-popup handler (no retry limit while keep trying is on). ValueError "Retry popup:
  // capture its message first. Mouse mode also needs the OK button." otherwise. Changes nothing.
  std::unique_ptr<AutoRetry> auto_retry_handler();

  // --- Relisting settings and captures ---

  // `loop_config` with the panel's trimmed quantity and price and its confirmation switch put in,
  // validated (leniently, or as ready to start when `complete`: then the permit, both dialog
  // switches and both handlers come first). ValueError with the first refusal.
  Json current_loop_settings(bool complete = false);
  // Writes current_loop_settings() to "Varnlo Loop.json" atomically and makes it `loop_config`.
  // ValueError (a check, "Relisting settings are too large.") or OsError; nothing changes then.
  void save_loop_settings();
  // One relisting capture: a key of LOOP_KEYS at the cursor, or "sale" for the TO SELL reference.
  // Saves and shows the panel's line on success; raises the refusal otherwise.
  void capture_loop(std::string_view key);

  // --- Runs ---

  // Starts a run of `kind` on the session with new handlers (and, for a relisting run, the
  // relisting worker), records it and shows the session's status. A ValueError or OsError is
  // shown in the hint with a "start_error" event (a failed relisting start also stops the
  // session); other errors pass on.
  void start(RunKind kind = RunKind::kPermit);
  // Finds the own store window, then starts a close-and-reopen run that always keeps trying,
  // names the store and takes no breaks. Failures as start's.
  void start_reopen();

  // --- Arming ---

  // Stops whatever runs, then validates `action` and counts down (5 s; `countdown_seconds` only
  // for "reopen"), showing each refusal in the hint.
  void arm(SetupAction action, int countdown_seconds = 5);
  // The same for the action's text: "capture", "header", "field", "ok", "retry_header",
  // "retry_ok", "detect", "start", "test", "reopen" or "loop_" + a relisting key, "loop_sale" or
  // "loop_start" (std::invalid_argument for any other text, before anything changes).
  void arm(std::string_view action, int countdown_seconds = 5);
  // One countdown step: above zero, the second's hint and the next step a second later; at zero,
  // the action, every error of which is shown and reported as "capture_error".
  void countdown(SetupAction action, int remaining);
  bool countdown_armed() const { return pending_ != 0; }
  // Cancels the pending countdown step, if any. The window's stop calls it.
  void cancel_countdown();
  // The pending step's timer; 0 while no countdown runs.
  TimerId pending() const { return pending_; }

  // --- Errors that escaped a window callback ---

  // Stops the run with kApplicationErrorReason (every held input released), cancels the
  // countdown, runs the window's stop, marks the session inactive and shows kApplicationErrorHint,
  // whatever of that failed; then raises the first failure again.
  void health_ui_error();

 private:
  // The steps of arming inside its error guard (limits, break settings, permit, following, the
  // relisting check, the handler checks, bringing the game to the front).
  void validate_armed(SetupAction action);
  // The flow that performs `action` at zero.
  void perform(SetupAction action);
  // The run start's steps that may refuse; the caller reports.
  void start_run(RunKind kind);
  void start_reopen_run();
  // One point capture of a relisting control at `point` (the common steps done).
  void capture_loop_point(const std::string& key, const Target& target, Point point);
  // The TO SELL reference (the common steps done).
  void capture_sale_reference(const Target& target);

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
  TimerId pending_ = 0;
};

// Its stop and refusal texts: the window shows them, and the diagnostic codes are read from them.
namespace setup_text {
inline constexpr const char* kPermitUnfocused = "Focus MapleStory, not Varnlo.";
inline constexpr const char* kPermitNotHovered = "Hover inside the game over the permit.";
inline constexpr const char* kNameNotCaptured =
    "Store name: capture the dialog for this game window first.";
inline constexpr const char* kNameMessageMissing =
    "Store name: capture its message first. Mouse mode also needs the field and OK button.";
inline constexpr const char* kRetryMessageMissing =
    "Retry popup: capture its message first. Mouse mode also needs the OK button.";
inline constexpr const char* kKeepTryingNeedsRetry =
    "Enable calibrated Retry popup before Keep trying.";
inline constexpr const char* kReopenNeedsPermit =
    "Capture the visible Cash permit before Close & reopen.";
inline constexpr const char* kRelistingSetupFailed =
    "Relisting setup failed. No listing confirmed.";
inline constexpr const char* kDetectedCovered =
    "Part of the detected dialog is covered. Uncover it and try again.";
inline constexpr const char* kDetectionChanged =
    "The dialog changed during detection. Keep it open and try again.";
inline constexpr const char* kGameClosed =
    "Captured game closed. Capture the permit in the new window.";
}  // namespace setup_text

}  // namespace varn::ui
