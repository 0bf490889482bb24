// VarnApp, the main window: it composes the shell, the six pages, the setup flows and run control
// on the Tk layer, and wires each port to the page that serves it. Construction runs, in this
// order: the collaborators, settings reads and run state (AppCore); the title, size and minimum
// size; the look (styles); the shell (header band with the emblem, status card with the three
// capture badges, the scrollable sidebar, the tab-less notebook with six scrollable pages,
// Ctrl+1..6); the Home, Store name, Retry popup and Shortcuts pages; the pickup re-check and the
// stored pacing read; the Pacing and Updates pages and the Home page's relisting panel; the footer
// with the run buttons (packed at the bottom); then the setup flows and run control, the settings
// traces, the accessibility pass, the first page, the first indicator drawing, the close handler,
// the three timers and the health monitor's hooks and start.
//
//   tk::Interp tk;
//   VarnApp app(tk);                                 // the real desktop, the program's settings
//   app.pacing.break_hint.get();                     // a page's own variable
//   app.shell.navigate(Page::kPacing);
//   tk.main_loop();
//
// The controls run `controls` (the program's: program_controls, straight to the setup flows, run
// control's settings operations, the update jobs and the health monitor). Everything runs on the
// thread that owns the interpreter.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/ports/scheduler.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/update_jobs.h"
#include "ui/setup/setup_flows.h"
#include "ui/tk/interp.h"
#include "ui/tk/timer.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/app_core.h"
#include "ui/window/controls.h"
#include "ui/window/dialog_pages.h"
#include "ui/window/disclosures.h"
#include "ui/window/home_page.h"
#include "ui/window/pacing_page.h"
#include "ui/window/settings_operations.h"
#include "ui/window/shell.h"
#include "ui/window/shortcuts_page.h"
#include "ui/window/updates_page.h"
#include "ui/window/window_ports.h"
#include "ui/window/window_updates.h"

namespace varn::ui {

inline constexpr const char* kSettingsHintText =
    "Settings restore after updates. Changes save automatically.";
// The timers construction arms, milliseconds (the debounced save's is kSettingsSaveDelayMs; the
// update pump's is run control's kUpdatePumpDelayMs).
inline constexpr int kFirstUpdateCheckDelayMs = 1500;

class VarnApp {
 public:
  // `desktop` (not null) replaces the real desktop and must outlive the window; `settings_path`
  // decides where every settings file lies; `controls` replaces what the controls run (empty: the
  // program's). Errors of the collaborators and of Tk pass on.
  explicit VarnApp(tk::Interp& tk, DesktopApi* desktop = nullptr,
                   const std::optional<std::filesystem::path>& settings_path = std::nullopt,
                   AppServices services = AppServices::defaults(),
                   std::optional<WindowControls> controls = std::nullopt);
  VarnApp(const VarnApp&) = delete;
  VarnApp& operator=(const VarnApp&) = delete;
  ~VarnApp();

  // What the controls run in the program: arming on the setup flows (5 s unless a countdown is
  // given), the shortcut, pickup, chat and pacing saves on run control's settings operations, the
  // update operations on the update jobs, the health hooks and start on the health monitor.
  WindowControls program_controls();

  // Shows the page titled `title` (Shell::navigate).
  tk::EventFlow navigate(std::string_view title) { return shell.navigate(title); }
  tk::EventFlow navigate(Page page) { return shell.navigate(page); }
  // Arms `action` through the controls.
  void arm(SetupAction action, std::optional<int> countdown_seconds = std::nullopt) {
    controls.arm(action, countdown_seconds);
  }
  // Run control's stop: ends a run and an armed countdown and rewrites the status lines.
  void stop() { run_control->stop(); }
  // The write traces' save: restarts the 500 ms timer of the settings save (the saver's) and
  // shows "Settings changed; saving..." in settings_hint.
  void schedule_settings_save() { settings_ops->saver.schedule_settings_save(); }
  // The window-manager close (WindowClose). While an update installs only the hint changes and
  // the window stays open; otherwise the settings are saved, the run ends, the health monitor and
  // the reporter close, every timer is cancelled and the root is destroyed, each step guarded.
  void close() { settings_ops->closer.close(); }

  // The window's variable named like a preference key; std::out_of_range for another key.
  tk::Variable& preference_variable(std::string_view key);

  // The update jobs: the pump, the required update and run gate, check, install and restart.
  UpdateJobs& update_jobs() { return update_window->jobs; }
  // The update pump's pending pass (0 before the first is armed).
  TimerId pending_update_timer() const {
    return update_window ? update_window->jobs.update_timer() : 0;
  }
  // True while an update installs: the close is refused then.
  bool update_busy() const { return core.state.update_busy; }

  // Declared in the order they are made; each refers only to what is declared before it, so
  // nothing outlives what it refers to.
  tk::Interp& tk;
  AppCore core;
  tk::Widget root;  // titled, sized and styled before the shell exists
  // The Tk scheduler every timer of the window runs on; the first update check (0: none
  // pending). The poll loop's is run_control->state.timer, the update pump's
  // pending_update_timer(), the debounced save's the saver's.
  tk::TkScheduler timers;
  TimerId check_timer = 0;
  WindowControls controls;

  Disclosures disclosures;
  Shell shell;
  HomePage home;
  NamePage name;
  RetryPage retry;
  ShortcutsPage shortcuts;
  PacingPage pacing;
  UpdatesPage updates;
  // The preference without a widget, and the settings save's status (no widget shows it).
  tk::BoolVar close_escape;
  tk::StringVar settings_hint;

  // The pages' ports, the update jobs, the setup flows, run control's view of them, run control
  // and its settings operations and close: made once every page exists.
  WindowPorts ports;
  std::unique_ptr<WindowUpdates> update_window;
  std::unique_ptr<SetupFlows> flows;
  std::unique_ptr<WindowSetupServices> setup_services;
  std::unique_ptr<RunControl> run_control;
  std::unique_ptr<SettingsOperations> settings_ops;

  // Every preference key with the variable of its name, in the defaults' key order.
  std::vector<std::pair<std::string, tk::Variable*>> preference_vars;
  // The variables whose writes save the settings, in their fixed order.
  std::vector<tk::Variable*> watched;

 private:
  // Destroys the window's widgets, drops its root bindings and cancels its timers.
  void teardown() noexcept;
  // The pickup re-check (its warning to the Shortcuts page), then the stored pacing settings.
  BreakConfig stored_pacing();
  void build_flows_and_run_control();
  void finish_construction();
};

}  // namespace varn::ui
