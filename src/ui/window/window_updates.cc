#include "ui/window/window_updates.h"

#include <string>
#include <utility>

#include "ui/runctl/release_update_service.h"
#include "ui/window/varn_app.h"
#include "ui/window/window_ports.h"

namespace varn::ui {

void TkUpdateWindow::set_hint(std::string_view text) {
  on_tk([&] { app_.shell.hint.set(text); });
}

void TkUpdateWindow::set_update_hint(std::string_view text) {
  on_tk([&] { app_.updates.update_hint.set(text); });
}

void TkUpdateWindow::set_button(UpdateButton button, WidgetState state) {
  const tk::Widget* widget = nullptr;
  switch (button) {
    case UpdateButton::kStart:
      widget = &app_.shell.start_button;
      break;
    case UpdateButton::kTest:
      widget = &app_.home.test_button;
      break;
    case UpdateButton::kReopen:
      widget = &app_.shell.reopen_button;
      break;
    case UpdateButton::kInstall:
      widget = &app_.updates.install_button;
      break;
    case UpdateButton::kRestart:
      widget = &app_.updates.restart_button;
      break;
  }
  on_tk([&] { widget->configure({{"-state", widget_state_name(state)}}); });
}

void TkUpdateWindow::stop_session(std::string_view reason) {
  app_.core.session->stop(std::string(reason));
}

void TkUpdateWindow::stop() { app_.stop(); }

void TkUpdateWindow::save_settings() { app_.settings_ops->saver.save_settings(); }

void TkUpdateWindow::close() { app_.close(); }

void TkUpdateWindow::show_updates_page() {
  on_tk([&] { app_.shell.navigate(Page::kUpdates); });
}

void TkUpdateWindow::reveal_update_panel() {
  on_tk([&] { app_.disclosures.reveal_details(app_.updates.update_panel); });
}

void TkUpdateWindow::pulse() { app_.core.health->pulse(); }

namespace {

std::shared_ptr<UpdateService> update_service(const AppServices& services) {
  if (services.make_update_service) return services.make_update_service();
  UpdateContext context = build_update_context();
  context.version = services.version;
  context.target = services.native_target;
  return std::make_shared<ReleaseUpdateService>(std::move(context));
}

}  // namespace

WindowUpdates::WindowUpdates(VarnApp& app)
    : window(app),
      jobs({app.timers, window, update_service(app.core.services)}, app.core.state,
           app.core.services.clock, app.core.services.version, app.core.services.native_target) {}

}  // namespace varn::ui
