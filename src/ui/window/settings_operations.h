// Run control's settings operations as the window builds them once run control exists: the
// Keys page (shortcuts, their recording window, pickup and chat settings, the pickup and chat
// starts), the Pacing page's save, the debounced settings save and the close. Each works on the
// pages' Tk variables through the ports' adapters, so a Tk failure reaches it as ui::TkError.
//
//   settings_ops = std::make_unique<SettingsOperations>(parts);   // a SettingsOperationsParts
//   settings_ops->shortcuts.apply_hotkeys();          // "Apply & save shortcuts"
//   settings_ops->saver.schedule_settings_save();     // every traced write
//   settings_ops->closer.close();                     // WM_DELETE_WINDOW
//
// Every settings save also stores the installation identifier once (InstallationId::persist), so
// the first save of a fresh installation writes "Varnlo Installation.txt" and construction never
// writes a file.
#pragma once

#include <exception>
#include <filesystem>

#include "ui/runctl/mode_starts.h"
#include "ui/runctl/settings_saving.h"
#include "ui/runctl/shortcut_settings.h"
#include "ui/runctl/window_close.h"
#include "ui/window/app_core.h"
#include "ui/window/home_page.h"
#include "ui/window/pacing_page.h"
#include "ui/window/shortcut_recorder.h"
#include "ui/window/shortcuts_page.h"
#include "ui/window/window_ports.h"

namespace varn::ui {

class SetupFlows;

// What the close needs of the window: the update side from the update jobs, the first check's
// timer field, the health monitor and the reporter, the errors to the interpreter's
// callback-error chain.
class WindowCloseServices final : public CloseServices {
 public:
  WindowCloseServices(tk::Interp& tk, AppCore& core, UpdateJobs& jobs, const TimerId& check_timer)
      : tk_(tk), core_(core), jobs_(jobs), check_timer_(check_timer) {}
  bool update_busy() override;
  void close_health() override;
  void close_diagnostics() override;
  TimerId update_timer() override;
  TimerId check_timer() override;
  void destroy_root() override;
  void report_error(std::exception_ptr error) noexcept override;

 private:
  tk::Interp& tk_;
  AppCore& core_;
  UpdateJobs& jobs_;
  const TimerId& check_timer_;
};

// What the settings operations work with; every reference must outlive them.
struct SettingsOperationsParts {
  tk::Interp& tk;
  AppCore& core;
  Scheduler& scheduler;
  RunControl& control;
  SetupFlows& flows;
  UpdateJobs& jobs;
  WindowPorts& ports;
  WindowSetupServices& setup;
  ShortcutsPage& shortcuts;
  HomePage& home;  // the loop start button's caption
  PacingPage& pacing;
  tk::StringVar& settings_hint;
  tk::BoolVar& close_escape;
  const TimerId& check_timer;  // the first update check's (0: none pending)
};

struct SettingsOperations {
  explicit SettingsOperations(const SettingsOperationsParts& parts);
  SettingsOperations(const SettingsOperations&) = delete;
  SettingsOperations& operator=(const SettingsOperations&) = delete;

  // The Pacing page's button: the page to "Varnlo Breaks.json", the outcome in break_hint.
  void save_break_settings();

  // The Keys page's and the saves' own variables (the rest are WindowPorts').
  TkStringVariable toggle;
  TkStringVariable stop;
  TkStringVariable reopen;
  TkStringVariable loop;
  TkStringVariable pickup_shortcut;
  TkStringVariable pickup_rate;
  TkStringVariable chat_shortcut;
  TkStringVariable chat_interval;
  TkStringVariable active_hotkeys;
  TkStringVariable pickup_warning;
  TkStringVariable settings_hint;
  TkStringVariable break_hint;
  TkBoolVariable close_escape;

  ShortcutSettings shortcuts;
  PickupChatStarts starts;
  ShortcutRecorder recorder;
  SettingsSaver saver;
  WindowCloseServices close_services;
  WindowClose closer;

 private:
  PacingVariables& pacing_;
  std::filesystem::path break_settings_path_;
};

}  // namespace varn::ui
