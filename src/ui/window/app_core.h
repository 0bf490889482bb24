// The part of the window object that needs no Tk: its collaborators (desktop, click session, run
// journal, diagnostics reporter, health monitor), where its settings files lie, what construction
// reads from them, and the first values of the run state. VarnApp builds one first, makes its Tk
// variables from `seeds` and hands `handover` to the setup flows and run control; tests build one
// alone, without a display.
//
//   AppCore core(nullptr, folder / "Varnlo Settings.json");   // reads files, writes none
//   std::string stop = core.handover->run.shortcuts.actions[1].label;   // "Ctrl+Alt+X"
//   // ... the pages up to the Shortcuts page ...
//   std::string warning = core.recheck_pickup();              // "" or "Pickup disabled: ..."
//   BreakConfig breaks = core.read_stored_breaks();           // seeds the Pacing page
//
// Construction runs on the thread that owns the Tk root (the health monitor takes it as the thread
// it watches) and raises only what its collaborators raise: the settings readers never do.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "desktop/desktop_api.h"
#include "health/monitor.h"
#include "session/click_session.h"
#include "settings/break_config.h"
#include "settings/hotkeys.h"
#include "settings/pickup_chat.h"
#include "settings/run_journal.h"
#include "ui/ports/scheduler.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/update_jobs.h"
#include "ui/setup/setup_state.h"
#include "ui/window/collaborators.h"
#include "ui/window/installation_id.h"
#include "ui/window/settings_files.h"

namespace varn::ui {

inline constexpr const char* kLoopHintText =
    "Loop is off. Configure captures before using Start with relisting loop.";
inline constexpr const char* kPickupDisabledPrefix = "Pickup disabled: ";
// How long after construction the first update check is due, seconds.
inline constexpr double kFirstUpdateCheckDelay = 1.5;

// The first values of the setup flows' state (the permit target, the dialog calibrations and their
// bindings, the relisting settings, the window check) and of run control's (the shortcuts in force
// and their edges, the recording flag, the heartbeat and diagnostic times), every field with its
// initial value: `setup.loop_config` and `run.shortcuts` come from the settings files. The flows
// and run control take them over when they are made, and from then on theirs are the only copies.
struct StateHandover {
  SetupState setup;
  RunState run;
};

// The initial values of the Tk variables the construction makes from the settings it read.
struct VariableSeeds {
  std::string loop_quantity;  // digits; "1" by default
  std::string loop_price;     // digits; empty by default
  bool loop_confirm = true;
  std::string loop_hint;
  std::string pickup_shortcut;
  std::string pickup_rate;    // the rate's text form: 6.0 gives "6.0"
  std::string chat_shortcut;  // empty: no chat shortcut
  std::string chat_interval;
  bool confirm_enter = true;
  bool close_escape = false;
  std::string pickup_warning;  // set by recheck_pickup; the Shortcuts page shows it
};

class AppCore {
 public:
  // `desktop`, when not null, is used instead of a new one and must outlive this object.
  // `settings_path`, when given, decides where every file lies.
  AppCore(DesktopApi* desktop, const std::optional<std::filesystem::path>& settings_path,
          AppServices services = AppServices::defaults());
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;
  ~AppCore();

  // The pickup shortcut checked against the action shortcuts, with bare function keys refused
  // (the pickup file's reader allows them). On a refusal pickup is disabled: the pickup shortcut
  // in force (handover->run.shortcuts.pickup) becomes none and the returned warning (also kept in
  // seeds.pickup_warning) is "Pickup disabled: " and the sentence; otherwise the warning is empty.
  // Other errors pass on.
  const std::string& recheck_pickup();

  // The stored pacing and break settings (defaults for a missing or faulty file); never throws.
  BreakConfig read_stored_breaks() const;

  // The window title for this build.
  std::string title() const;

  // The click session's stop callback: run control's record of the stop. Until run control sets
  // `on_session_stop`, a stop is recorded nowhere.
  void record_session_stop(const std::string& reason);
  std::function<void(const std::string&)> on_session_stop;

  // The monitor's sink and statistics: they reach the reporter only (any thread). Without a
  // reporter an event is not queued.
  bool submit(const Json& event) const noexcept;
  QueueStats queue_stats() const noexcept;

  // --- Collaborators, in the order they are made ---
  AppServices services;
  DesktopApi* desktop = nullptr;  // the given one, or owned_desktop
  std::unique_ptr<DesktopApi> owned_desktop;
  std::unique_ptr<ClickSession> session;
  SettingsFiles files;
  std::unique_ptr<RunJournal> journal;
  std::unique_ptr<InstallationId> installation;
  std::unique_ptr<DiagnosticsReporterPort> diagnostics;  // may be null
  std::unique_ptr<HealthMonitor> health;                 // made here, hooked and started at the end

  // --- What construction read ---
  Json preferences;  // every key of PREFERENCE_DEFAULTS; the pages seed their variables
  PickupSettings pickup;
  ChatSettings chat;

  // The update jobs' state (update_manifest, update_busy, restart_required, checking_update,
  // update_required, update_next), which the window's UpdateJobs works on.
  UpdateState state;
  // Until the setup flows and run control take it (take_handover): then empty.
  std::optional<StateHandover> handover{std::in_place};
  VariableSeeds seeds;

  // The handed-over states; std::logic_error once they were taken.
  StateHandover take_handover();
};

}  // namespace varn::ui
