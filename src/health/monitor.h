// The health monitor of one program start: the state its health records are built from, the
// UI heartbeat, the binding to the installation and its latest run event, the health record,
// the health events handed to the diagnostics sink, and this start's health file together with
// the report of earlier starts that ended uncleanly.
//
//   HealthMonitor monitor(settings_folder / "Varnlo Health", submit_for,
//                         {.queue_stats = reporter_stats});   // on the UI thread
//   monitor.pulse();                                 // UI timer, every 200 ms
//   monitor.bind(run_event, installation_id);        // every run event the window builds
//   monitor.emit("resource");                        // false while unbound or when refused
//   monitor.persist();                               // rewrite this start's health file
//   monitor.replay();                                // report earlier unclean starts
//   monitor.install_hooks(window_slot, on_ui_error); // unhandled errors reach exception()
//   monitor.start();                                 // the watchdog thread: tick() every second
//   monitor.close();                                 // final health file, hooks put back
//
// Threads: the UI thread (construction, pulse, bind, install_hooks, start, close), the watchdog
// thread (tick: snapshot, emit, persist, replay) and any thread whose uncaught error is recorded
// (exception: emit, persist). `lock`
// guards the owner and the run event together and is held for a few statements only; the disk
// lock serialises health-file writes; the two are never held together, nor while a
// collaborator runs. Every other field lives in HealthState, each one read and replaced whole
// on its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "health/event_flag.h"
#include "health/hooks.h"
#include "health/metrics.h"
#include "health/process_info.h"
#include "health/published.h"
#include "health/record.h"

namespace varn {

// Takes one health event and returns true when it was queued for sending.
using HealthSink = std::function<bool(Json event)>;
// A fresh metric map (the eleven METRICS keys).
using MetricSampler = std::function<Json()>;
// Whether a process id (any JSON value) still names a running process.
using AliveTest = std::function<bool(const Json& pid)>;

// The diagnostics sender's queue: events waiting, and events turned away because it was full.
struct QueueStats {
  std::int64_t depth = 0;
  std::int64_t dropped = 0;
};
using QueueStatsSource = std::function<QueueStats()>;

// The watchdog's periods and thresholds, seconds of the monitor's clock. Tests shrink `step`.
struct WatchdogTimes {
  double step = 1;       // the thread waits this long on `closed` before each step
  double resample = 15;  // resample when now - last_sample >= resample
  double late = 10;      // "watchdog_delayed" when the gap since the previous step > late
  double stall = 5;      // "ui_stall" when the heartbeat is this old and no stall is active
  double recovery = 2;   // "ui_recovered" when the heartbeat is younger during a stall
  double resource = 60;  // "resource" when now - last_send >= resource
};

// The monitor's collaborators besides its folder and sink; the application leaves all but
// `queue_stats` at their defaults.
struct HealthCollaborators {
  Clock clock = monotonic_clock();       // monotonic seconds: every duration and own time stamp
  WallClock wall = system_wall_clock();  // time that leaves the process (client_time, files)
  MetricSampler sample = [] { return resources(); };
  AliveTest alive = [](const Json& pid) { return process_alive(pid); };
  QueueStatsSource queue_stats = [] { return QueueStats{}; };
  WatchdogTimes watchdog = {};
};

// The fields that threads read and replace without `lock`. Each is atomic on its own; a reader
// may see one newer than another, and nothing relies on them changing together. Times are
// monotonic seconds of the monitor's clock.
struct HealthState {
  explicit HealthState(double now) : pulse_at(now), tick_at(now) {}

  std::atomic<double> pulse_at;        // last UI heartbeat (pulse; the watchdog after a late step)
  std::atomic<double> tick_at;         // previous watchdog step
  std::atomic<double> last_send{0};    // last "resource" event
  std::atomic<double> last_sample{0};  // last resource sample
  // The last sample with its baselines: replaced whole by the watchdog, never edited in place.
  Published<Json> metrics{unmeasured_metrics()};
  std::atomic<bool> stalled{false};  // a UI stall was reported and its end not yet
  std::atomic<FailureClass> failure{FailureClass::kNone};  // of the last uncaught exception
  std::atomic<std::int64_t> fault_time{0};  // wall seconds of that exception; 0: none
  // Stack-frame entries of the last exception or UI stall, innermost first, at most 8: always
  // replaced by a new list.
  Published<Json> stack{Json::array()};
  std::atomic<bool> fatal{false};  // an exception reached the top of the main thread; stays
  EventFlag closed;                // set once the monitor is closed
  // First known "baseline_rss_bytes" and "baseline_private_bytes": the watchdog thread's alone.
  Json baseline = Json::object();
};

// What install_hooks changed, for close to undo: the slot's owner, which of its handlers, and
// the undoing itself (it puts the previous handler back only while the monitor's hook is still
// the one in place).
struct HookRecord {
  std::string_view owner;  // "process", "program threads", "window root"
  std::string_view slot;   // "terminate handler", "thread error handler", "callback error"
  std::function<void()> restore;
};

class HealthMonitor {
 public:
  // Calls the clock once and takes the calling thread as the UI thread (and its mark stack, for
  // the stack of a UI stall); touches no file and starts no thread. `folder` is the health
  // folder (created by the first write).
  HealthMonitor(std::filesystem::path folder, HealthSink submit, HealthCollaborators with = {});
  // Puts back the hooks still in place, like close, and leaves hooks that others chained in
  // front passing errors straight on. A started watchdog is stopped first (closed is set) and
  // waited for, so its thread never outlives the monitor; the application keeps its monitor
  // for the life of the process, so this happens in tests only.
  ~HealthMonitor();
  HealthMonitor(const HealthMonitor&) = delete;
  HealthMonitor& operator=(const HealthMonitor&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // This program start: 32 lowercase hex digits of a random UUID.
  const std::string& instance() const { return instance_; }
  // This start's health file: folder / (instance + ".json").
  const std::filesystem::path& path() const { return path_; }
  double started() const { return started_; }
  std::thread::id ui_thread() const { return ui_thread_; }
  // The installation's owner hash (64 hex digits); empty while unbound.
  std::string owner() const;
  HealthState& state() { return state_; }
  const HealthState& state() const { return state_; }

  // The UI heartbeat: one clock read and one atomic store.
  void pulse();

  // Binds the monitor to the installation (`owner` becomes the SHA-256 of the identifier) and
  // keeps a copy of the run event as the base of every health event. A new owner clears the
  // recorded failure, fault time and stack; `fatal` stays. A payload that is not a JSON object
  // leaves no base, so emit refuses until the next bind.
  void bind(const Json& payload, std::string_view installation);

  // A fresh health record of this start, validated (ValueError as validate_health raises it).
  // `gap` (seconds) is the late watchdog gap it reports. Calls the clock and queue_stats once.
  Json snapshot(double gap = 0) const;

  // Builds a health event of `kind` on the bound run event and hands it to the sink; returns
  // the sink's answer, or false at once while unbound (no snapshot, no sink call). `health`
  // (when a non-empty object), `event_id` (when non-empty) and `client_time` (when given, even
  // 0) are used as given; else a fresh snapshot, a new random id and the wall clock's whole
  // seconds. Errors of snapshot, queue_stats and the sink reach the caller.
  bool emit(std::string_view kind, std::optional<Json> health = std::nullopt,
            std::optional<std::string> event_id = std::nullopt,
            std::optional<std::int64_t> client_time = std::nullopt);

  // Rewrites this start's health file (nothing while unbound). The file says clean when
  // `clean` is asked or the monitor is closed, unless a fatal exception was recorded. OS,
  // value and memory errors are dropped: the previous file stays whole and the next call tries
  // again. Any thread.
  void persist(bool clean = false);

  // Reports the earlier starts whose health files say they ended uncleanly or after a recorded
  // exception, once each per program start, and deletes the files of ended processes beyond the
  // newest 8. A file that cannot be read, parsed or trusted is skipped and kept; a folder that
  // cannot be listed ends the call quietly. A file that vanishes while its link and size are
  // tested ends the call with OsError (the watchdog drops it and the next call starts over). The
  // watchdog thread only.
  void replay();

  // ---- Watchdog ---------------------------------------------------------------------------
  // Starts the watchdog thread (run) and returns at once. close does not wait for it; the
  // monitor's end does, for at most the step under way. Once per monitor.
  void start();
  // The thread's body: until `closed` is set, wait up to one step period for it, then tick,
  // discarding every error tick raises.
  void run();
  // One watchdog step: the late-step gap, and while bound the 15 s resample (baselines, health
  // file, replay), the stall / recovery / late-step event and the 60 s "resource" event. Errors
  // reach the caller; the steps before an error stay in effect.
  void tick();
  // Sets `closed` (the thread ends at its next wait; close does not wait for it), writes the
  // final health file (clean unless a fatal exception was recorded) and puts back the hooks
  // still in place. Again: only the file is written again.
  void close();

  // ---- Exception hooks --------------------------------------------------------------------
  // Puts the monitor's hook in front of the terminate handler, the thread error handler and,
  // when `window` has a replace function, the window's callback-error reporter; replaces
  // hooks(). Each hook reports to exception() and then passes the error on; the window hook
  // calls `on_ui_error` in between (its errors swallowed). The UI thread.
  void install_hooks(UiErrorSlot window, std::function<void()> on_ui_error = {});
  const std::vector<HookRecord>& hooks() const { return hooks_; }

  // Records an unhandled error: its failure class, the fault time, the stack of `chain`
  // (innermost first; empty when unknown), `fatal` (or-ed in), an "exception" event and this
  // start's health file. Never lets an error out: the first failing step ends the call and the
  // steps before it stay.
  void exception(std::exception_ptr error, std::span<const CodeFrame> chain = {},
                 bool fatal = false) noexcept;

 private:
  friend struct WindowHook;
  void record_exception(FailureClass failure, std::span<const CodeFrame> chain,
                        bool fatal) noexcept;
  double wall_seconds() const;
  std::int64_t wall_whole_seconds() const;
  void report_file(const std::filesystem::path& file, const std::string& name,
                   const std::string& owner);
  void prune_file(const std::filesystem::path& file, const std::string& name);

  const std::filesystem::path folder_;
  const HealthSink submit_;
  const Clock clock_;
  const WallClock wall_;
  const MetricSampler sample_;
  const AliveTest alive_;
  const QueueStatsSource queue_stats_;
  const std::string instance_;
  const std::filesystem::path path_;
  const double started_;
  const std::thread::id ui_thread_;
  const std::shared_ptr<ThreadStack> ui_stack_;
  const WatchdogTimes times_;

  // Both locks are timed: on a thread that ends the process (the terminate hook) every wait
  // for them is bounded, so a lock held by the failing code cannot stop the final record.
  mutable std::timed_mutex lock_;  // owner_ and base_ together
  std::string owner_;
  std::optional<Json> base_;

  std::timed_mutex disk_lock_;  // one health-file write at a time
  HealthState state_;
  // Names of earlier starts' files already reported by this start (replay's alone).
  std::set<std::string> replayed_;

  std::vector<HookRecord> hooks_;  // the UI thread's
  // The watchdog thread; never started until start. It uses this monitor, so the monitor's end
  // joins it (after setting `closed`, which ends it at once or after the step under way).
  ProgramThread watchdog_;
  // What the installed hooks reach: this monitor until it is destroyed, then nothing.
  std::shared_ptr<std::atomic<HealthMonitor*>> hook_target_;
};

// The failure class of an exception: out of memory, then OS errors (OsError, std::system_error
// and the file-system errors), then any exception class named exactly "TclError" (whatever its
// namespace), then app_error, which also covers an end without an exception.
FailureClass failure_class_of(const std::exception_ptr& error) noexcept;

}  // namespace varn
