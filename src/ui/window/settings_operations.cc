#include "ui/window/settings_operations.h"

#include <string>
#include <utility>

#include "ui/window/varn_app.h"

namespace varn::ui {

bool WindowCloseServices::update_busy() { return app_.update_busy(); }

void WindowCloseServices::close_health() { app_.operations().close_health(); }

void WindowCloseServices::close_diagnostics() {
  if (app_.core.diagnostics) app_.core.diagnostics->close();
}

TimerId WindowCloseServices::update_timer() { return app_.pending_update_timer(); }

TimerId WindowCloseServices::check_timer() { return app_.check_timer; }

void WindowCloseServices::destroy_root() {
  on_tk([this] { app_.tk.call({"destroy", app_.root}); });
}

void WindowCloseServices::report_error(std::exception_ptr error) noexcept {
  app_.tk.report_failure("close", std::move(error));
}

SettingsOperations::SettingsOperations(VarnApp& app, WindowPorts& ports)
    : toggle(app.shortcut_vars.at(0)),
      stop(app.shortcut_vars.at(1)),
      reopen(app.shortcut_vars.at(2)),
      loop(app.loop_shortcut),
      pickup_shortcut(app.pickup_shortcut),
      pickup_rate(app.pickup_rate),
      chat_shortcut(app.chat_shortcut),
      chat_interval(app.chat_interval),
      active_hotkeys(app.active_hotkeys),
      pickup_warning(app.pickup_warning),
      settings_hint(app.settings_hint),
      break_hint(app.break_hint),
      close_escape(app.close_escape),
      shortcuts({.control = *app.run_control,
                 .session = *app.core.session,
                 .variables = ports.run_variables,
                 .page = {toggle, stop, reopen, loop, pickup_shortcut, pickup_rate, chat_shortcut,
                          chat_interval, active_hotkeys, pickup_warning},
                 .paths = {.settings = app.core.files.settings_path,
                           .pickup = app.core.files.pickup_settings_path,
                           .chat = app.core.files.chat_settings_path},
                 .set_loop_button_caption =
                     [&app](std::string_view caption) {
                       if (app.loop_start_button.path().empty()) return;
                       on_tk([&] { app.loop_start_button.configure({{"-text", caption}}); });
                     }}),
      starts({.control = *app.run_control,
              .session = *app.core.session,
              .desktop = *app.core.desktop,
              .setup = ports.setup,
              .gate = app.update_jobs(),
              .variables = ports.run_variables,
              .page = {pickup_shortcut, pickup_rate, chat_interval}}),
      recorder(app.tk, *app.core.desktop, shortcuts),
      saver(
          {.scheduler = app.timers,
           .settings_hint = settings_hint,
           .preferences = {ports.rate, ports.seconds, ports.confirm_enter, ports.until_success,
                           ports.auto_enabled, ports.retry_enabled, ports.store_name, close_escape},
           .pacing = ports.pacing,
           .preferences_path = app.core.files.preferences_path,
           .break_settings_path = app.core.files.break_settings_path,
           // The window always holds relisting settings (read at construction).
           .save_loop_settings = [&app] { app.flows->save_loop_settings(); },
           .after_save = [&app] { app.core.installation->persist(); }}),
      close_services(app),
      closer({.control = *app.run_control,
              .session = *app.core.session,
              .scheduler = app.timers,
              .variables = ports.run_variables,
              .saver = saver,
              .services = close_services}),
      app_(app),
      pacing_(ports.pacing) {}

void SettingsOperations::save_break_settings() {
  ::varn::ui::save_break_settings(pacing_, break_hint, app_.core.files.break_settings_path);
}

}  // namespace varn::ui
