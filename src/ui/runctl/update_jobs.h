// The window's update jobs: the required-update state and the run gate it implies, the release
// check and the install on worker threads, the 200 ms pump that brings their results back to the
// user-interface thread, and the restart into an installed release.
//
//   UpdateJobs jobs({scheduler, window, service}, update_state, clock, build::VERSION, target);
//   // `jobs` is the `gate` of the window's RunControl: every run start asks the jobs
//   jobs.begin_pump();                                 // the first pass 200 ms from now
//   scheduler.after(1500, [&] { jobs.check_for_updates(); });
//   // ... Tk's main loop; then the jobs' end joins an install still writing files
//
// Threads: every method runs on the user-interface thread. A worker is given only the shared
// result queue and the service and puts exactly one message on the queue; it never touches the
// state, the window or the scheduler. The pump takes the messages without waiting. Workers start
// through start_program_thread: a check is abandoned at the process's end (it only reads the
// network), an install is joined (it writes the program's files). While thread starts are held
// back (the hidden render check) a job changes nothing: no worker would put its message.
#pragma once

#include <compare>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "health/process_info.h"
#include "ui/ports/controls.h"
#include "ui/ports/scheduler.h"
#include "ui/runctl/ports.h"
#include "ui/runctl/update_events.h"

namespace varn::ui {

inline constexpr int kUpdatePumpDelayMs = 200;
// Seconds from the start of one check to the next automatic one.
inline constexpr double kUpdateCheckInterval = 300;

inline constexpr const char* kUpdateBlockText =
    "Update required: open Updates, install the update and restart Varnlo before running.";
inline constexpr const char* kFinishUpdatingText = "Finish updating and restart before running.";
inline constexpr const char* kLatestReleaseText = "You have the latest release.";
inline constexpr const char* kCheckingText = "Checking for updates...";
inline constexpr const char* kCheckUnavailablePrefix = "Update check unavailable: ";
inline constexpr const char* kDownloadingText =
    "Downloading and verifying. Keep Varnlo open until finished.";
inline constexpr const char* kInstallingHint = "Installing update. Clicking is stopped.";
inline constexpr const char* kInstalledUpdateHint =
    "Update installed. Click Restart Varnlo. Saved settings were preserved.";
inline constexpr const char* kInstalledHint = "Update installed. Restart before clicking again.";
inline constexpr const char* kUpdateFailedPrefix = "Update failed: ";
inline constexpr const char* kUpdateFailedSuffix =
    " Check Varnlo Update Backups if a backup was created.";
inline constexpr const char* kUpdateFailedHint =
    "Update failed. Clicking stopped; see Updates for details.";
inline constexpr const char* kPumpFailedHint =
    "Background update responses could not be processed, so the run was stopped. Press Start to "
    "try again.";
inline constexpr const char* kCompiledAppNotFound =
    "Updated compiled app not found. Keep using the current version.";
// What a worker reports for a failure that carries no text of its own.
inline constexpr const char* kUnknownWorkerError = "An unexpected error ended the update job.";

// The required-update state and the jobs' flags, every field with its initial value. The window
// keeps it (its construction sets update_next to its own time plus 1.5 s).
struct UpdateState {
  std::optional<Json> update_manifest;  // a private copy of the required release's manifest
  bool update_busy = false;             // an install runs on its worker
  bool restart_required = false;        // an install finished; never cleared
  bool checking_update = false;         // a check's result has not been handled yet
  bool update_required = false;         // a newer release blocks runs; never cleared
  double update_next = 0;               // monotonic seconds: the next automatic check
};

// What one message asks of the window, in this order: require the update, write the two texts,
// enable the restart button.
struct UpdateEffects {
  std::optional<Json> require;
  std::optional<std::string> update_hint;
  std::optional<std::string> hint;
  bool enable_restart = false;
  friend bool operator==(const UpdateEffects&, const UpdateEffects&) = default;
};

// Applies one message to the flags and returns what the window must do. Any check result clears
// checking_update; its content counts only while no install runs (and, for "checked", while no
// restart is pending).
UpdateEffects reduce_update_message(UpdateState& state, const UpdateMessage& message);

// Versions as integer sequences from their dot-separated parts, compared from the left; a prefix
// is lower. A part that is not a decimal number throws ValueError "Invalid release version.".
std::strong_ordering compare_versions(std::string_view a, std::string_view b);

// "Restart failed: " + error + ". Close and relaunch manually.", without a second full stop after
// an error text that ends with one.
std::string restart_failed_text(std::string_view error);

// The self-update operations. check_update and download_and_install run on worker threads, at
// the same time as each other and as the user-interface thread's calls: an implementation keeps
// no state that they share unguarded.
class UpdateService {
 public:
  virtual ~UpdateService() = default;
  // The manifest of a release newer than the running one, or none; throws on any failure.
  virtual std::optional<Json> check_update() = 0;
  // Downloads, verifies and installs the release of `manifest` into the program folder; the
  // result describes the installation.
  virtual Json download_and_install(const Json& manifest) = 0;
  // The executable of the installed compiled release newer than `version` for `target`, if any.
  virtual std::optional<std::filesystem::path> installed_entry(std::string_view target,
                                                               std::string_view version) = 0;
  virtual std::vector<std::string> launch_command(const std::filesystem::path& entry,
                                                  std::string_view target) = 0;
  // The running program's executable with every link resolved, and the folder it was started
  // from (links not resolved).
  virtual std::filesystem::path running_executable() = 0;
  virtual std::filesystem::path program_folder() = 0;
  // Starts argv[0] with these arguments without a shell and without waiting; in `working_folder`
  // when given, else in this process's. OsError when it cannot be started.
  virtual void spawn(const std::vector<std::string>& argv,
                     const std::optional<std::filesystem::path>& working_folder) = 0;
};

enum class UpdateButton { kStart, kTest, kReopen, kInstall, kRestart };

// The window as the update jobs use it.
class UpdateWindow {
 public:
  virtual ~UpdateWindow() = default;
  virtual void set_hint(std::string_view text) = 0;         // the status card's line
  virtual void set_update_hint(std::string_view text) = 0;  // the update panel's line
  virtual void set_button(UpdateButton button, WidgetState state) = 0;
  // The click session's stop with a reason, then the window's stop.
  virtual void stop_session(std::string_view reason) = 0;
  virtual void stop() = 0;
  // Writes every settings page now; reports its own failure in the window.
  virtual void save_settings() = 0;
  // The window's close, as its close button does it.
  virtual void close() = 0;
  // navigate("Updates"), then reveal_details(update_panel).
  virtual void show_updates_page() = 0;
  virtual void reveal_update_panel() = 0;
  // The health monitor's pulse; nothing when the window has none.
  virtual void pulse() = 0;
};

struct UpdateJobsPorts {
  Scheduler& scheduler;
  UpdateWindow& window;
  std::shared_ptr<UpdateService> service;  // shared with the workers
};

class UpdateJobs final : public RunGate {
 public:
  // `target` is the platform target of a compiled release, empty for a folder release.
  UpdateJobs(UpdateJobsPorts ports, UpdateState& state, Clock clock, std::string version,
             std::string target);
  UpdateJobs(const UpdateJobs&) = delete;
  UpdateJobs& operator=(const UpdateJobs&) = delete;
  // Waits for an install worker that is still running.
  ~UpdateJobs() override;

  // --- The pump ---
  // Arms the first pass, 200 ms from now.
  void begin_pump();
  // The timer callback: re-arms first, pulses and runs one pass; an error of either stops the
  // run and shows kPumpFailedHint. An error of that stop leaves after the hint is written.
  void poll_updates();
  // One pass: every queued message in order, the run buttons, a due check. Errors leave.
  void poll_updates_once();
  TimerId update_timer() const { return update_timer_; }

  // --- Required update ---
  void require_update(const Json& manifest);
  std::string_view run_block_reason() override;

  // --- Jobs ---
  // Each refuses silently when the state does not allow it or no thread may start.
  void check_for_updates();
  void install_update();
  // Saves, starts the installed release and closes the window; an OsError on the way leaves the
  // window open with the restart-failed text.
  void restart();

  // Waits for the install worker (the close is refused while it runs).
  void join();
  // Whether a check worker has not reached its last instruction yet.
  bool check_running() const;

  // The queue the workers put on.
  UpdateEvents& events() { return shared_->events; }

 private:
  struct Shared {
    UpdateEvents events;
  };

  void apply(const UpdateEffects& effects);

  UpdateJobsPorts ports_;
  UpdateState& state_;
  Clock clock_;
  std::string version_;
  std::string target_;
  std::shared_ptr<Shared> shared_;
  ProgramThread install_worker_;
  // The checks started and not yet seen ended (at most one runs at a time; an ended one may
  // still be finishing when the next starts).
  std::vector<ProgramThread> check_workers_;
  TimerId update_timer_ = 0;
};

}  // namespace varn::ui
