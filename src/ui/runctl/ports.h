// The small interfaces run control is written against. The window implements them on its Tk
// variables, its root and its setup flows; the health and update layers supply the diagnostics
// sink, the health monitor's binding and the reason codes; tests hand fakes
// (tests/support/ui/runctl/fake_ports.h).
//
//   RunControl control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
//                      monotonic_clock(), build::VERSION, diagnostics);
//   session.on_stop = [&](const std::string& reason) { control.record_session_stop(reason); };
//   control.begin_polling();
//
// Every call is made on the user-interface thread. A port may throw: run control's callers say
// what becomes of the error (the poll loop's guard, the callback-error chain, or nothing at all
// for the diagnostic run events).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/json.h"
#include "settings/dialog_captures.h"
#include "settings/target.h"
#include "ui/ports/setup_action.h"

namespace varn::ui {

// The window's text variables that run control writes.
enum class StatusText {
  kHint,           // the status card's one-line text
  kMetric,         // the status card's counter line
  kBreakProgress,  // the Pacing page's progress line
  kLastStopHint,   // the last-stop line under "Support & diagnostics"
};

// The window's boolean switches that the diagnostic run events report.
enum class OptionSwitch {
  kAutoName,      // auto_enabled: the store-name dialog is handled
  kAutoRetry,     // retry_enabled: the failure popup is handled
  kUntilSuccess,  // until_success
  kConfirmEnter,  // confirm_enter: dialogs are confirmed with Enter
};

// The window's Tk variables as run control sees them.
class RunVariables {
 public:
  virtual ~RunVariables() = default;
  // The variable's current text. The view stays valid until the next call on this object.
  virtual std::string_view text(StatusText which) = 0;
  // Writes the variable. A variable the window has not made (yet) is left alone.
  virtual void set_text(StatusText which, std::string_view text) = 0;
  virtual bool flag(OptionSwitch which) = 0;
};

// Writes `text` only when the variable holds another text. The status lines are rewritten up to
// a thousand times a second during a run; an unchanged text costs one comparison, no redraw and
// no allocation.
inline void set_if_changed(RunVariables& variables, StatusText which, std::string_view text) {
  if (variables.text(which) != text) variables.set_text(which, text);
}

struct ScreenSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The Tk root.
class RunView {
 public:
  virtual ~RunView() = default;
  // False once the root window is destroyed: nothing may be scheduled on it then.
  virtual bool root_exists() = 0;
  // The screen in pixels, as the root reports it (winfo screenwidth, screenheight).
  virtual ScreenSize screen_size() = 0;
  // Pixels per point ("tk scaling").
  virtual double scaling() = 0;
  // Clears the clipboard and puts `text` on it.
  virtual void set_clipboard(std::string_view text) = 0;
};

// What run control uses of the setup and capture flows, and the window state they own.
class SetupServices {
 public:
  virtual ~SetupServices() = default;
  // Refreshes whether the captured game window is still the captured one, and the capture
  // indicators. The poll loop calls it at most every 0.5 s.
  virtual void check_capture_window() = 0;
  // Whether a countdown of an armed action is pending.
  virtual bool countdown_armed() = 0;
  // Cancels the pending countdown step; afterwards countdown_armed() is false.
  virtual void cancel_countdown() = 0;
  // The captured permit, none while nothing is captured.
  virtual const std::optional<Target>& target() = 0;
  // The six indicators of the window's captures and calibrations (capture_indicators).
  virtual CaptureIndicators capture_indicators() = 0;
  virtual bool capture_window_valid() = 0;
  // Starts a permit run at once; refusals are the flow's own status texts.
  virtual void start() = 0;
  // Arms `action` (the loop start, close & reopen) with a countdown of whole seconds; 0 runs it
  // now.
  virtual void arm(SetupAction action, int countdown_seconds) = 0;
};

// The run gate of the required update.
class RunGate {
 public:
  virtual ~RunGate() = default;
  // Empty while runs may start, else the sentence that refuses them. The view stays valid until
  // the next call on this object.
  virtual std::string_view run_block_reason() = 0;
};

// The two starts that need no captured permit; each shows its own refusals.
class ModeStarts {
 public:
  virtual ~ModeStarts() = default;
  virtual void start_pickup() = 0;
  virtual void start_chat() = 0;
};

// The diagnostics reporter's queue.
class DiagnosticsSink {
 public:
  virtual ~DiagnosticsSink() = default;
  // Queues a copy of `event` for posting unless the reporter is closed or full; true when queued.
  virtual bool submit_for(const Json& event) noexcept = 0;
};

// The health monitor, as the diagnostic run events use it.
class HealthPort {
 public:
  virtual ~HealthPort() = default;
  // Keeps a copy of `event` as the base of later health events, for this installation.
  virtual void bind(const Json& event, std::string_view installation_id) = 0;
};

// Where diagnostic run events go and what they are made with. Without a sink no event is built.
struct DiagnosticsLink {
  DiagnosticsSink* sink = nullptr;
  HealthPort* health = nullptr;  // none: events are submitted unbound
  std::string installation_id;
  // The short code of a reason text (the health layer's diagnostic_code): "none" for the empty
  // text, "other" when no fragment of its table matches.
  std::function<std::string(std::string_view reason)> code;
  // A fresh random version 4 UUID as 32 lower-case hexadecimal digits.
  std::function<std::string()> new_id;
  WallClock wall_clock = system_wall_clock();
};

}  // namespace varn::ui
