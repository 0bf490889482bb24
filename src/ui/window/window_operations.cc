#include "ui/window/window_operations.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ui/runctl/shortcut_settings.h"
#include "ui/window/health_wiring.h"
#include "ui/window/settings_operations.h"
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

std::size_t RecordingOperations::count(std::string_view call) const {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

void ProgramOperations::arm(std::string_view action, std::optional<int> countdown_seconds) {
  app_.flows->arm(action, countdown_seconds.value_or(5));
}

void ProgramOperations::start() { app_.flows->start(); }

void ProgramOperations::health_ui_error() { app_.flows->health_ui_error(); }

void ProgramOperations::record_hotkey(int index) {
  if (index < 0 || index >= kShortcutRows) {
    throw std::out_of_range("No shortcut row " + std::to_string(index) + ".");
  }
  app_.settings_ops->recorder.record_hotkey(static_cast<ShortcutRow>(index));
}

void ProgramOperations::apply_hotkeys() { app_.settings_ops->shortcuts.apply_hotkeys(); }

void ProgramOperations::save_pickup() { app_.settings_ops->shortcuts.save_pickup(); }

void ProgramOperations::save_chat() { app_.settings_ops->shortcuts.save_chat(); }

void ProgramOperations::save_break_settings() { app_.settings_ops->save_break_settings(); }

void ProgramOperations::save_settings() { app_.settings_ops->saver.save_settings(); }

void ProgramOperations::start_pickup() { app_.settings_ops->starts.start_pickup(); }

void ProgramOperations::start_chat() { app_.settings_ops->starts.start_chat(); }

void ProgramOperations::install_health_hooks() {
  app_.core.health->install_hooks(window_error_slot(app_.tk),
                                  [&app = app_] { app.flows->health_ui_error(); });
}

void ProgramOperations::start_health() { app_.core.health->start(); }

void ProgramOperations::close_health() { app_.core.health->close(); }

void ProgramOperations::poll_updates() { app_.update_jobs().poll_updates(); }

void ProgramOperations::check_for_updates() { app_.update_jobs().check_for_updates(); }

void ProgramOperations::install_update() { app_.update_jobs().install_update(); }

void ProgramOperations::restart() { app_.update_jobs().restart(); }

}  // namespace varn::ui
