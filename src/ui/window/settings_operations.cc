#include "ui/window/settings_operations.h"

#include <string>
#include <utility>

#include "ui/setup/setup_flows.h"

namespace varn::ui {

bool WindowCloseServices::update_busy() { return core_.state.update_busy; }

void WindowCloseServices::close_health() { core_.health->close(); }

void WindowCloseServices::close_diagnostics() {
  if (core_.diagnostics) core_.diagnostics->close();
}

TimerId WindowCloseServices::update_timer() { return jobs_.update_timer(); }

TimerId WindowCloseServices::check_timer() { return check_timer_; }

void WindowCloseServices::destroy_root() {
  on_tk([this] { tk_.call({"destroy", "."}); });
}

void WindowCloseServices::report_error(std::exception_ptr error) noexcept {
  tk_.report_failure("close", std::move(error));
}

SettingsOperations::SettingsOperations(const SettingsOperationsParts& parts)
    : toggle(parts.shortcuts.shortcut_vars.at(0)),
      stop(parts.shortcuts.shortcut_vars.at(1)),
      reopen(parts.shortcuts.shortcut_vars.at(2)),
      loop(parts.shortcuts.loop_shortcut),
      pickup_shortcut(parts.shortcuts.pickup_shortcut),
      pickup_rate(parts.shortcuts.pickup_rate),
      chat_shortcut(parts.shortcuts.chat_shortcut),
      chat_interval(parts.shortcuts.chat_interval),
      active_hotkeys(parts.shortcuts.active_hotkeys),
      pickup_warning(parts.shortcuts.pickup_warning),
      settings_hint(parts.settings_hint),
      break_hint(parts.pacing.break_hint),
      close_escape(parts.close_escape),
      shortcuts({.control = parts.control,
                 .session = *parts.core.session,
                 .variables = parts.ports.run_variables,
                 .page = {toggle, stop, reopen, loop, pickup_shortcut, pickup_rate, chat_shortcut,
                          chat_interval, active_hotkeys, pickup_warning},
                 .paths = {.settings = parts.core.files.settings_path,
                           .pickup = parts.core.files.pickup_settings_path,
                           .chat = parts.core.files.chat_settings_path},
                 .set_loop_button_caption =
                     [&home = parts.home](std::string_view caption) {
                       if (home.loop_start_button.path().empty()) return;
                       on_tk([&] { home.loop_start_button.configure({{"-text", caption}}); });
                     }}),
      starts({.control = parts.control,
              .session = *parts.core.session,
              .desktop = *parts.core.desktop,
              .setup = parts.setup,
              .gate = parts.jobs,
              .variables = parts.ports.run_variables,
              .page = {pickup_shortcut, pickup_rate, chat_interval}}),
      recorder(parts.tk, *parts.core.desktop, shortcuts),
      saver({.scheduler = parts.scheduler,
             .settings_hint = settings_hint,
             .preferences = {parts.ports.rate, parts.ports.seconds, parts.ports.confirm_enter,
                             parts.ports.until_success, parts.ports.auto_enabled,
                             parts.ports.retry_enabled, parts.ports.store_name, close_escape},
             .pacing = parts.ports.pacing,
             .preferences_path = parts.core.files.preferences_path,
             .break_settings_path = parts.core.files.break_settings_path,
             // The window always holds relisting settings (read at construction).
             .save_loop_settings = [&flows = parts.flows] { flows.save_loop_settings(); },
             .after_save = [&core = parts.core] { core.installation->persist(); }}),
      close_services(parts.tk, parts.core, parts.jobs, parts.check_timer),
      closer({.control = parts.control,
              .session = *parts.core.session,
              .scheduler = parts.scheduler,
              .variables = parts.ports.run_variables,
              .saver = saver,
              .services = close_services}),
      pacing_(parts.ports.pacing),
      break_settings_path_(parts.core.files.break_settings_path) {}

void SettingsOperations::save_break_settings() {
  ::varn::ui::save_break_settings(pacing_, break_hint, break_settings_path_);
}

}  // namespace varn::ui
