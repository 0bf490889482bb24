// What the window needs of its long-lived collaborators, each replaceable so tests hand fakes:
// the desktop (the real Desktop unless one is given), the diagnostics reporter (through a narrow
// interface), the compiled-release settings path, the build constants, the clock and the maker
// of installation identifiers, and the update service the window's update jobs run on. The health
// monitor is the real one: making it touches no file and starts no thread.
//
//   AppServices services = AppServices::defaults();   // the program's own collaborators
//   services.make_diagnostics = [&](const std::string& id) {
//     return make_program_reporter(id, context.ca_file);
//   };
//   AppCore core(nullptr, std::nullopt, std::move(services));
//
// The reporter is optional: a factory left empty (or returning null) gives a window without one,
// which every caller allows for ("when the window has one").
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "health/monitor.h"
#include "ui/runctl/update_jobs.h"
#include "ui/window/installation_id.h"
#include "ui/window/settings_files.h"
#include "update/update_context.h"

namespace varn::ui {

// The diagnostics reporter: queues events for its own sender thread.
class DiagnosticsReporterPort {
 public:
  virtual ~DiagnosticsReporterPort() = default;
  // Queues one event unless closed or full (then counts it as dropped); true when queued. Any
  // thread; never blocks, never throws.
  virtual bool submit_for(const Json& event) noexcept = 0;
  // The queue's depth and drop count. Any thread.
  virtual QueueStats queue_stats() const noexcept = 0;
  // Ends the sender; later events are refused.
  virtual void close() = 0;
};

// The update context of this build: its version, platform target, update server and CA file
// (each empty where the build names none). A compiled release's start replaces the CA file with
// its own bundle (setup_certificates).
UpdateContext build_update_context();

struct AppServices {
  // Makes the desktop when none is given. Empty: the real Desktop (the simulated world where
  // there is no Win32).
  std::function<std::unique_ptr<DesktopApi>()> make_desktop;
  // Makes the reporter for the installation identifier; empty: no reporter.
  std::function<std::unique_ptr<DiagnosticsReporterPort>(const std::string& installation_id)>
      make_diagnostics;
  // The settings path of a compiled release (asked only with a platform target and no given
  // settings path); empty: none.
  CompiledSettings compiled_settings;
  // The build record: the running version and the platform target (empty: not a compiled release).
  std::string version;
  std::string native_target;
  // Where "Varnlo Settings.json" lies when no other place is chosen. Empty: the program folder.
  std::filesystem::path program_folder;
  // Monotonic seconds. Empty: the steady clock.
  Clock clock;
  // A new installation identifier, for a missing or damaged file. Empty: random_uuid_hex.
  NewInstallationId new_installation_id;
  // The update context of this start (its version, platform target, update server and CA file),
  // which the program's reporter and update service read; made once, at start-up.
  std::shared_ptr<UpdateContext> update;
  // Makes the update service of the window's update jobs, shared with their workers; called once
  // by the window's construction. Making one starts no thread and fetches nothing.
  std::function<std::shared_ptr<UpdateService>()> make_update_service;

  // The program's own, over the start's update context `update`: the real Desktop, the
  // diagnostics reporter of the build's endpoint (make_program_reporter, trusting the context's
  // CA file as it is when the window makes the reporter, after the certificate set-up), no
  // compiled-release settings, this build's version and target, the steady clock, random
  // identifiers, and the release service over the context.
  static AppServices defaults(std::shared_ptr<UpdateContext> update =
                                  std::make_shared<UpdateContext>(build_update_context()));
};

}  // namespace varn::ui
