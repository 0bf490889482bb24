// Run control: the poll loop that steps every run while the window is open, the window's one way
// of stopping, the global shortcuts, the status lines, the run records in the journal and the
// diagnostic run events. Plain C++ against the ports of ports.h; the window owns one RunControl
// and implements the ports on Tk.
//
//   RunControl control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
//                      clock, version, std::move(diagnostics));
//   session.on_stop = [&](const std::string& reason) { control.record_session_stop(reason); };
//   control.begin_polling();          // first pass 15 ms from now, then it re-arms itself
//   // ... and at the window's close:
//   scheduler.cancel(control.state.timer);
//
// A pass: the run gate, the capture-window check (at most every 0.5 s), the shortcuts, one tick
// of the click session, the store-name timing reports, a diagnostics sample (at most every 15 s
// of active running), the status lines, a journal heartbeat (every 60 s of active running), and
// the next pass after the session's poll delay (15 ms while runs are blocked or a shortcut is
// being recorded). An error in a pass ends the run with the error's text, shows "Stopped: " and
// the text, and the loop goes on.
//
// Everything runs on the user-interface thread. An idle pass allocates nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "session/click_session.h"
#include "settings/run_journal.h"
#include "ui/ports/scheduler.h"
#include "ui/runctl/ports.h"
#include "ui/runctl/run_event.h"
#include "ui/runctl/shortcut_poll.h"
#include "ui/runctl/status_render.h"

namespace varn::ui {

// Delays of the poll loop, milliseconds.
inline constexpr int kFirstPassDelayMs = 15;
inline constexpr int kIdlePassDelayMs = 15;
// Intervals of the poll loop, seconds of the monotonic clock.
inline constexpr double kCaptureCheckInterval = 0.5;
inline constexpr double kDiagnosticSampleInterval = 15;
inline constexpr double kHeartbeatInterval = 60;

inline constexpr const char* kStoppedPrefix = "Stopped: ";
inline constexpr const char* kStoppedProgressText =
    "Not running. Settings apply at the next Start.";

// The collaborators; each must outlive the RunControl.
struct RunControlPorts {
  Scheduler& scheduler;
  ClickSession& session;
  DesktopApi& desktop;
  RunJournal& journal;
  RunVariables& variables;
  RunView& view;
  SetupServices& setup;
  RunGate& gate;
  ModeStarts& modes;
};

// The loop's and the shortcuts' state. Other parts of the window write some of it: every run
// start sets heartbeat_next (start_heartbeat), a change or a recording of the shortcuts replaces
// `shortcuts` and clears the edges, the recording window sets recording_shortcut.
struct RunState {
  TimerId timer = 0;  // the pending pass; 0 only before begin_polling
  double capture_check_time = 0;
  bool recording_shortcut = false;
  ShortcutsInForce shortcuts = ShortcutsInForce::defaults();
  ShortcutEdges edges;
  std::optional<RunSample> diagnostic_state;  // the last sample sent
  double diagnostic_next = 0;
  double heartbeat_next = 0;
  StatusThrottle status_throttle;
};

class RunControl {
 public:
  // `clock` is the window's monotonic clock (seconds); `version` the running program's version.
  RunControl(RunControlPorts ports, Clock clock, std::string version,
             DiagnosticsLink diagnostics = {});
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // Arms the first pass, 15 ms from now.
  void begin_polling();

  // One pass, then the next one is armed. Lets an error escape only when handling a pass's error
  // failed or the next pass could not be armed; the scheduler's callback wrapper hands it to the
  // callback-error chain. Even then the next pass is armed (after 15 ms) while the root exists,
  // so the emergency stop is never left unpolled.
  void poll();

  // Ends whatever runs: the session's run ("Stopped by user."), an armed countdown, and rewrites
  // the status lines. Errors of the ports pass on.
  void stop();

  // Reads the six shortcuts and carries out at most one action.
  void poll_hotkeys();

  // Writes the status lines from the session and returns the status word (valid until the next
  // render). `was_active` is the session's active flag before this pass's tick.
  std::string_view render_run_status(bool was_active);

  // Every run start calls this: the first heartbeat record is due 60 s from now.
  void start_heartbeat();

  // Writes one run record {time, event, version, clicks, elapsed, retries, rate, details...} and
  // returns it; for starts and stops it first queues the diagnostic run event. A record that
  // cannot be computed or written leaves kDiagnosticsNotSavedText in the last-stop line and
  // returns none; nothing else changes.
  std::optional<Json> record_run(std::string_view event, const Json& details = Json::object());

  // The click session's stop callback: the run's remaining store-name timing reports, then the
  // "stop" record, then the last-stop line.
  void record_session_stop(const std::string& reason);

  // Moves the store-name handler's finished timing reports (and, when `final`, the report of the
  // attempt under way) into diagnostics and the journal, oldest first.
  void flush_opening_timings(bool final = false);

  // Puts the newest 50 run records of the current journal file on the clipboard.
  void copy_run_diagnostics();

  // Builds one diagnostic run event and submits it (bound to the health monitor first). Never
  // throws: a failure loses the event and nothing else. `reason` travels only as its code.
  void remote_diagnostic(std::string_view event, std::string_view action = "none",
                         std::string_view reason = {}, const Json* opening = nullptr) noexcept;

  RunState state;

 private:
  // Steps 1-9 of a pass under the error guard; true when the pass armed its own 15 ms re-arm.
  bool guarded_steps();
  bool steps();
  void arm(int delay_ms);
  void sample_diagnostics();
  bool game_focused();
  void write(StatusText which, std::string_view text) {
    set_if_changed(ports_.variables, which, text);
  }

  RunControlPorts ports_;
  Clock clock_;
  std::string version_;
  DiagnosticsLink diagnostics_;
  std::function<void()> poll_task_;
  StatusRender render_;
  std::string line_;  // the stop lines' buffer
};

}  // namespace varn::ui
