// The window's close (its close button, and the last step of a restart into an installed
// release): refused while an update installs; otherwise the settings are saved, the run ends with
// "App closed by user." (its stop record and run event written while the health monitor and the
// diagnostics reporter still take them), both are closed, the window's stop runs, the three
// timers are cancelled and the root is destroyed, which ends the Tk main loop.
//
//   WindowClose closer({control, session, scheduler, variables, saver, services});
//   closer.close();   // the root window's WM_DELETE_WINDOW protocol command
//
// Every step after the refusal runs in its own guard: an error of one goes to the callback-error
// chain and the next step still runs, so the timers are always cancelled and the root always
// destroyed. A failed save is shown by the save itself ("Not saved: ...") and is no error.
#pragma once

#include <exception>

#include "session/click_session.h"
#include "ui/ports/scheduler.h"
#include "ui/runctl/ports.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/settings_saving.h"

namespace varn::ui {

inline constexpr const char* kUpdateBusyCloseText = "Update in progress. Wait before closing.";
inline constexpr const char* kClosedByUserReason = "App closed by user.";

// What the close needs of the window beyond run control and the settings save.
class CloseServices {
 public:
  virtual ~CloseServices() = default;
  // True while an update installs.
  virtual bool update_busy() = 0;
  // The health monitor's and the diagnostics reporter's close; each does nothing when the
  // window has none.
  virtual void close_health() = 0;
  virtual void close_diagnostics() = 0;
  // The pending update poll and first update check (0 when none).
  virtual TimerId update_timer() = 0;
  virtual TimerId check_timer() = 0;
  // Destroys the root window.
  virtual void destroy_root() = 0;
  // Hands an error of a step to the callback-error chain.
  virtual void report_error(std::exception_ptr error) noexcept = 0;
};

struct WindowClosePorts {
  RunControl& control;  // the window's stop and the poll loop's timer
  ClickSession& session;
  Scheduler& scheduler;
  RunVariables& variables;  // the refusal's status line
  SettingsSaver& saver;
  CloseServices& services;
};

class WindowClose {
 public:
  explicit WindowClose(WindowClosePorts ports) : ports_(ports) {}

  // The refusal itself is not guarded: an error while asking whether an update installs leaves
  // here and the window stays open.
  void close();

 private:
  template <class Step>
  void guarded(Step&& step) noexcept;

  WindowClosePorts ports_;
};

}  // namespace varn::ui
