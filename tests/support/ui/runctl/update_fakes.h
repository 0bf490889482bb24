// Fakes of the update jobs' ports: the window, which notes every call in a shared log, and a
// latched update service whose check and install block their worker until the test hands the
// answer, so a test decides exactly when a worker's message reaches the queue.
//
//   CallLog log;
//   FakeUpdateWindow window(log);
//   auto service = std::make_shared<LatchedUpdateService>(log);
//   UpdateJobs jobs({scheduler, window, service}, state, clock.as_clock(), "1.9.9", "");
//   jobs.check_for_updates();
//   service->check.answer([] { return std::optional<Json>(); });
//   wait_for_events(jobs);   // the worker's message is queued
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "support/fake_clock.h"
#include "support/ui/manual_scheduler.h"
#include "ui/runctl/update_jobs.h"

namespace varn::testing {

// Calls of the window and the service in the order they happened; any thread may note.
class CallLog {
 public:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

inline std::string button_name(ui::UpdateButton button) {
  switch (button) {
    case ui::UpdateButton::kStart:
      return "start";
    case ui::UpdateButton::kTest:
      return "test";
    case ui::UpdateButton::kReopen:
      return "reopen";
    case ui::UpdateButton::kInstall:
      return "install";
    case ui::UpdateButton::kRestart:
      return "restart";
  }
  return "?";
}

class FakeUpdateWindow final : public ui::UpdateWindow {
 public:
  explicit FakeUpdateWindow(CallLog& log) : log_(log) {}

  void set_hint(std::string_view text) override { call("hint " + std::string(text)); }
  void set_update_hint(std::string_view text) override { call("update_hint " + std::string(text)); }
  void set_button(ui::UpdateButton button, ui::WidgetState state) override {
    call(button_name(button) + " " + std::string(ui::widget_state_name(state)));
  }
  void stop_session(std::string_view reason) override {
    call("stop_session " + std::string(reason));
  }
  void stop() override { call("stop"); }
  void save_settings() override { call("save_settings"); }
  void close() override { call("close"); }
  void show_updates_page() override { call("show_updates_page"); }
  void reveal_update_panel() override { call("reveal_update_panel"); }
  void pulse() override { call("pulse"); }

  // Called with every call's line before it is noted; may throw to fail it.
  std::function<void(const std::string& call)> before;

 private:
  void call(std::string line) {
    if (before) before(line);
    log_.note(std::move(line));
  }
  CallLog& log_;
};

// One blocking call of a worker: it waits until the test hands an answer, which it then runs
// (returning its value or throwing its error).
template <class T>
class Latch {
 public:
  T wait() {
    std::unique_lock lock(mutex_);
    ++calls_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return answer_ != nullptr; });
    std::function<T()> answer = std::move(answer_);
    answer_ = nullptr;
    lock.unlock();
    return answer();
  }
  void answer(std::function<T()> answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
    changed_.notify_all();
  }
  // Waits (up to 10 s) until `n` calls have begun.
  bool wait_calls(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= n; });
  }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<T()> answer_;
  int calls_ = 0;
};

class LatchedUpdateService final : public ui::UpdateService {
 public:
  explicit LatchedUpdateService(CallLog& log) : log_(log) {}

  std::optional<Json> check_update() override { return check.wait(); }
  Json download_and_install(const Json& manifest) override {
    {
      std::lock_guard lock(mutex_);
      installed_manifests.push_back(manifest);
    }
    return install.wait();
  }
  std::optional<std::filesystem::path> installed_entry(std::string_view target,
                                                       std::string_view version) override {
    log_.note("installed_entry " + std::string(target) + " " + std::string(version));
    return entry;
  }
  std::vector<std::string> launch_command(const std::filesystem::path& path,
                                          std::string_view target) override {
    return {path.string(), "--target=" + std::string(target)};
  }
  std::filesystem::path running_executable() override { return executable; }
  std::filesystem::path program_folder() override { return folder; }
  void spawn(const std::vector<std::string>& argv,
             const std::optional<std::filesystem::path>& working_folder) override {
    std::string line = "spawn";
    for (const std::string& arg : argv) line += " " + arg;
    line += " in " + (working_folder ? working_folder->string() : std::string("(inherited)"));
    log_.note(line);
    if (spawn_error) spawn_error();
  }

  Latch<std::optional<Json>> check;
  Latch<Json> install;
  std::optional<std::filesystem::path> entry;
  std::filesystem::path executable = "/opt/varnlo/varnlo";
  std::filesystem::path folder = "/home/player/Varnlo";
  std::function<void()> spawn_error;  // throws to fail the spawn

  std::vector<Json> manifests() const {
    std::lock_guard lock(mutex_);
    return installed_manifests;
  }

 private:
  CallLog& log_;
  mutable std::mutex mutex_;
  std::vector<Json> installed_manifests;  // what each install was given
};

// A service that answers every check at once with `found` (nothing newer unless set) and refuses
// every install and restart step; for windows whose tests do not drive the update jobs.
class AnsweringUpdateService final : public ui::UpdateService {
 public:
  std::optional<Json> check_update() override {
    std::lock_guard lock(mutex_);
    ++checks_;
    return found;
  }
  Json download_and_install(const Json&) override { throw OsError("No installs here."); }
  std::optional<std::filesystem::path> installed_entry(std::string_view,
                                                       std::string_view) override {
    return std::nullopt;
  }
  std::vector<std::string> launch_command(const std::filesystem::path& entry,
                                          std::string_view) override {
    return {entry.string()};
  }
  std::filesystem::path running_executable() override { return "/opt/varnlo/varnlo"; }
  std::filesystem::path program_folder() override { return "/opt/varnlo"; }
  void spawn(const std::vector<std::string>&,
             const std::optional<std::filesystem::path>&) override {
    throw OsError("No programs started here.");
  }
  int checks() const {
    std::lock_guard lock(mutex_);
    return checks_;
  }

  std::optional<Json> found;  // set before the window is made

 private:
  mutable std::mutex mutex_;
  int checks_ = 0;
};

// Waits (up to 10 s) until the jobs' queue holds a message.
inline bool wait_for_events(ui::UpdateJobs& jobs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (jobs.events().empty()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Takes every queued message.
inline std::vector<ui::UpdateMessage> drain(ui::UpdateEvents& events) {
  std::vector<ui::UpdateMessage> taken;
  while (auto event = events.take()) taken.push_back(std::move(*event));
  return taken;
}

// The jobs of a folder release 1.9.9 (or of `target`) on fakes; the first check is due at 1001.5.
struct UpdateRig {
  explicit UpdateRig(std::string target = "")
      : jobs({scheduler, window, service}, state, clock.as_clock(), "1.9.9", std::move(target)) {
    state.update_next = clock.now() + 1.5;
  }
  // Every call so far, then forgets them.
  std::vector<std::string> take_calls() {
    std::vector<std::string> calls = log.calls();
    log.clear();
    return calls;
  }

  CallLog log;
  FakeUpdateWindow window{log};
  std::shared_ptr<LatchedUpdateService> service = std::make_shared<LatchedUpdateService>(log);
  ui::UpdateState state;
  FakeClock clock;
  test::ManualScheduler scheduler;
  ui::UpdateJobs jobs;
};

inline Json release(std::string_view version) {
  return Json{{"app", "Varnlo"}, {"version", version}, {"size", 1}};
}

}  // namespace varn::testing
