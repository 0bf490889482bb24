#include "ui/window/window_operations.h"

#include <algorithm>

#include "ui/window/varn_app.h"

namespace varn::ui {

void RecordingOperations::arm(std::string_view action, std::optional<int> countdown_seconds) {
  std::string call = "arm " + std::string(action);
  if (countdown_seconds) call += " " + std::to_string(*countdown_seconds);
  note(std::move(call));
}

void RecordingOperations::record_hotkey(int index) {
  note("record_hotkey " + std::to_string(index));
}

std::string RecordingOperations::run_block_reason() { return {}; }

std::size_t RecordingOperations::count(std::string_view call) const {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

void ProgramOperations::arm(std::string_view action, std::optional<int> countdown_seconds) {
  app_.flows->arm(action, countdown_seconds.value_or(5));
}

void ProgramOperations::start() { app_.flows->start(); }

void ProgramOperations::health_ui_error() { app_.flows->health_ui_error(); }

std::string ProgramOperations::run_block_reason() {
  return std::string(app_.update_jobs().run_block_reason());
}

void ProgramOperations::poll_updates() { app_.update_jobs().poll_updates(); }

void ProgramOperations::check_for_updates() { app_.update_jobs().check_for_updates(); }

void ProgramOperations::install_update() { app_.update_jobs().install_update(); }

void ProgramOperations::restart() { app_.update_jobs().restart(); }

}  // namespace varn::ui
