// What the window needs of its long-lived collaborators, each through a narrow interface so tests
// hand fakes and the real objects plug in where they are built: the desktop (the real Desktop
// unless one is given), the diagnostics reporter and the health monitor, the compiled-release
// settings path, the build constants, the clock and the random source.
//
//   AppServices services;                      // the program's own defaults
//   services.make_diagnostics = [](const std::string& id) { return make_reporter(id); };
//   AppCore core(nullptr, std::nullopt, std::move(services));
//
// The reporter and the monitor are optional: a factory left empty (or returning null) gives a
// window without that collaborator, which every caller allows for ("when the window has one").
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "ui/window/installation_id.h"
#include "ui/window/settings_files.h"

namespace varn::ui {

// The reporter's queue as the health snapshots show it.
struct QueueStats {
  std::size_t waiting = 0;    // events in the queue
  std::uint64_t dropped = 0;  // events refused because the queue was full
  friend bool operator==(const QueueStats&, const QueueStats&) = default;
};

// The diagnostics reporter: queues events for its own sender thread.
class DiagnosticsReporterPort {
 public:
  virtual ~DiagnosticsReporterPort() = default;
  // Queues one event unless closed or full (then counts it as dropped); true when queued. Any
  // thread; never blocks, never throws.
  virtual bool submit_for(const Json& event) noexcept = 0;
  // Any thread.
  virtual QueueStats queue_stats() const noexcept = 0;
  // Ends the sender; later events are refused.
  virtual void close() = 0;
};

// The health monitor as the window drives it: made on the user-interface thread (which it
// watches), started at the end of construction, told the interface is alive, closed at exit.
class HealthMonitorPort {
 public:
  virtual ~HealthMonitorPort() = default;
  virtual void start() = 0;
  virtual void pulse() noexcept = 0;
  virtual void close() = 0;
};

// The monitor's event sink and statistics source, as the window makes them for it. Both may be
// called on any thread and touch only the reporter.
using HealthEventSink = std::function<bool(const Json&)>;
using QueueStatsSource = std::function<QueueStats()>;

struct AppServices {
  // Makes the desktop when none is given. Default: the real Desktop (the simulated world where
  // there is no Win32).
  std::function<std::unique_ptr<DesktopApi>()> make_desktop;
  // Makes the reporter for the installation identifier; empty: no reporter.
  std::function<std::unique_ptr<DiagnosticsReporterPort>(const std::string& installation_id)>
      make_diagnostics;
  // Makes the monitor for its health folder, sink and statistics; empty: no monitor.
  std::function<std::unique_ptr<HealthMonitorPort>(const std::filesystem::path& health_folder,
                                                   HealthEventSink submit,
                                                   QueueStatsSource queue_stats)>
      make_health;
  // The settings path of a compiled release (asked only with a platform target and no given
  // settings path); empty: none.
  CompiledSettings compiled_settings;
  // The build record: the running version and the platform target (empty: not a compiled release).
  std::string version;
  std::string native_target;
  // Where "Varnlo Settings.json" lies when no other place is chosen. Empty: the program folder.
  std::filesystem::path program_folder;
  Clock clock;
  RandomBytes random_bytes;

  // The program's defaults: the real Desktop, no reporter or monitor yet, no compiled-release
  // settings, this build's version and target, the monotonic clock, OpenSSL's random bytes.
  static AppServices defaults();
};

}  // namespace varn::ui
