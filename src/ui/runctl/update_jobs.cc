#include "ui/runctl/update_jobs.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "core/error.h"

namespace varn::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInvalidVersion = "Invalid release version.";

std::string path_utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::vector<std::uint64_t> version_parts(std::string_view text) {
  std::vector<std::uint64_t> parts;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
      throw ValueError(kInvalidVersion);
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

std::string manifest_version(const Json& manifest) {
  if (!manifest.is_object() || !manifest.contains("version")) throw ValueError(kInvalidVersion);
  std::optional<std::string> text = as_string(manifest.at("version"));
  if (!text) throw ValueError(kInvalidVersion);
  return std::move(*text);
}

std::string error_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return kUnknownWorkerError;
  }
}

// A worker's one message; losing it to a failed allocation is the only way it can go missing.
void put_result(UpdateEvents& events, UpdateMessage message) noexcept {
  try {
    events.put(std::move(message));
  } catch (...) {
  }
}

}  // namespace

UpdateEffects reduce_update_message(UpdateState& state, const UpdateMessage& message) {
  UpdateEffects effects;
  if (const auto* checked = std::get_if<UpdateChecked>(&message)) {
    // Cleared whatever the state: a result that could not be used still ends its check, or a
    // check answered during an install would block later checks, the install and every run.
    state.checking_update = false;
    if (state.update_busy || state.restart_required) return effects;
    if (checked->manifest && !checked->manifest->empty()) {
      effects.require = checked->manifest;
    } else if (!state.update_required) {
      effects.update_hint = kLatestReleaseText;
    }
  } else if (const auto* failed = std::get_if<UpdateCheckFailed>(&message)) {
    state.checking_update = false;
    if (state.update_busy) return effects;
    effects.update_hint = failed->status_line;
  } else if (std::holds_alternative<UpdateInstalled>(message)) {
    state.update_busy = false;
    state.restart_required = true;
    effects.enable_restart = true;
    effects.update_hint = kInstalledUpdateHint;
    effects.hint = kInstalledHint;
  } else if (const auto* install = std::get_if<UpdateInstallFailed>(&message)) {
    state.update_busy = false;
    effects.update_hint = kUpdateFailedPrefix + install->error + kUpdateFailedSuffix;
    effects.hint = kUpdateFailedHint;
  }
  return effects;
}

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
  const std::vector<std::uint64_t> left = version_parts(a);
  const std::vector<std::uint64_t> right = version_parts(b);
  return std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(),
                                                right.end());
}

std::string restart_failed_text(std::string_view error) {
  std::string text = "Restart failed: ";
  text += error;
  if (!error.ends_with('.')) text += '.';
  text += " Close and relaunch manually.";
  return text;
}

UpdateJobs::UpdateJobs(UpdateJobsPorts ports, UpdateState& state, Clock clock, std::string version,
                       std::string target)
    : ports_(std::move(ports)),
      state_(state),
      clock_(std::move(clock)),
      version_(std::move(version)),
      target_(std::move(target)),
      shared_(std::make_shared<Shared>()) {}

UpdateJobs::~UpdateJobs() { join(); }

void UpdateJobs::begin_pump() {
  update_timer_ = ports_.scheduler.after(kUpdatePumpDelayMs, [this] { poll_updates(); });
}

void UpdateJobs::poll_updates() {
  // Armed before anything can fail, so a pass that fails still has a successor and the window's
  // close always finds the pending one.
  begin_pump();
  try {
    ports_.window.pulse();
    poll_updates_once();
  } catch (const std::exception&) {
    try {
      ports_.window.stop();
    } catch (...) {
      ports_.window.set_hint(kPumpFailedHint);
      throw;
    }
    ports_.window.set_hint(kPumpFailedHint);
  }
}

void UpdateJobs::poll_updates_once() {
  // A message that fails leaves the pass; those behind it stay queued for the next one.
  while (std::optional<UpdateMessage> event = shared_->events.take()) {
    apply(reduce_update_message(state_, *event));
  }
  const bool blocked = !run_block_reason().empty();
  for (UpdateButton button : {UpdateButton::kStart, UpdateButton::kTest, UpdateButton::kReopen}) {
    const bool disabled = blocked || state_.update_busy || state_.restart_required;
    ports_.window.set_button(button, disabled ? WidgetState::kDisabled : WidgetState::kNormal);
  }
  if (clock_() >= state_.update_next) check_for_updates();
}

void UpdateJobs::apply(const UpdateEffects& effects) {
  if (effects.require) require_update(*effects.require);
  if (effects.enable_restart)
    ports_.window.set_button(UpdateButton::kRestart, WidgetState::kNormal);
  if (effects.update_hint) ports_.window.set_update_hint(*effects.update_hint);
  if (effects.hint) ports_.window.set_hint(*effects.hint);
}

void UpdateJobs::require_update(const Json& manifest) {
  if (state_.update_busy || state_.restart_required) return;
  const std::string version = manifest_version(manifest);
  if (state_.update_manifest &&
      compare_versions(version, manifest_version(*state_.update_manifest)) < 0) {
    return;
  }
  state_.update_manifest = manifest;
  state_.update_required = true;
  const std::string message =
      "Update required: Varnlo " + version + ". Install and restart to continue.";
  ports_.window.stop_session(message);
  ports_.window.stop();
  ports_.window.set_hint(message);
  ports_.window.set_update_hint(message);
  ports_.window.set_button(UpdateButton::kInstall, WidgetState::kNormal);
  ports_.window.show_updates_page();
  ports_.window.reveal_update_panel();
}

std::string_view UpdateJobs::run_block_reason() {
  if (state_.update_required) return kUpdateBlockText;
  if (state_.update_busy || state_.restart_required) return kFinishUpdatingText;
  return {};
}

void UpdateJobs::check_for_updates() {
  if (state_.update_busy || state_.restart_required || state_.checking_update) return;
  // Without a worker (the hidden render check holds thread starts back) no message would ever
  // end the check: ask nothing of the state or the window.
  if (!program_thread_starts_allowed()) return;
  state_.checking_update = true;
  state_.update_next = clock_() + kUpdateCheckInterval;
  ports_.window.set_update_hint(kCheckingText);
  ports_.window.set_button(UpdateButton::kInstall, WidgetState::kDisabled);
  std::erase_if(check_workers_, [](const ProgramThread& worker) { return !worker.running(); });
  try {
    check_workers_.push_back(start_program_thread(
        AtExit::kAbandon, [shared = shared_, service = ports_.service]() noexcept {
          try {
            put_result(shared->events, UpdateChecked{service->check_update()});
          } catch (...) {
            std::string line = kCheckUnavailablePrefix;
            try {
              line += error_text(std::current_exception());
            } catch (...) {
            }
            put_result(shared->events, UpdateCheckFailed{std::move(line)});
          }
        }));
  } catch (const std::system_error& e) {
    // No worker: its one message is put here, so the check still ends through the pump.
    put_result(shared_->events, UpdateCheckFailed{std::string(kCheckUnavailablePrefix) + e.what()});
  }
}

void UpdateJobs::install_update() {
  if (state_.update_busy || state_.restart_required || !state_.update_manifest) return;
  if (!program_thread_starts_allowed()) return;  // as for a check: nothing would end it
  ports_.window.save_settings();
  ports_.window.stop();
  state_.update_busy = true;
  ports_.window.set_button(UpdateButton::kInstall, WidgetState::kDisabled);
  ports_.window.set_update_hint(kDownloadingText);
  ports_.window.set_hint(kInstallingHint);
  Json manifest = *state_.update_manifest;
  // A previous install put its message as its last act before the pump cleared update_busy.
  join();
  try {
    install_worker_ = start_program_thread(
        AtExit::kJoin,
        [shared = shared_, service = ports_.service, manifest = std::move(manifest)]() noexcept {
          try {
            put_result(shared->events, UpdateInstalled{service->download_and_install(manifest)});
          } catch (...) {
            std::string error;
            try {
              error = error_text(std::current_exception());
            } catch (...) {
            }
            put_result(shared->events, UpdateInstallFailed{std::move(error)});
          }
        });
  } catch (const std::system_error& e) {
    put_result(shared_->events, UpdateInstallFailed{e.what()});
  }
}

void UpdateJobs::restart() {
  if (!state_.restart_required || state_.update_busy) return;
  try {
    ports_.window.save_settings();
    UpdateService& service = *ports_.service;
    if (!target_.empty()) {
      const std::optional<fs::path> entry = service.installed_entry(target_, version_);
      if (!entry) throw OsError(kCompiledAppNotFound);
      service.spawn(service.launch_command(*entry, target_), std::nullopt);
    } else {
      // The program's own executable, links resolved, started from the folder it was started
      // from: the installed files replaced the old ones in place.
      service.spawn({path_utf8(service.running_executable())}, service.program_folder());
    }
    ports_.window.close();
  } catch (const OsError& e) {
    ports_.window.set_update_hint(restart_failed_text(e.what()));
  }
}

void UpdateJobs::join() { install_worker_.join(); }

bool UpdateJobs::check_running() const {
  return std::any_of(check_workers_.begin(), check_workers_.end(),
                     [](const ProgramThread& worker) { return worker.running(); });
}

}  // namespace varn::ui
