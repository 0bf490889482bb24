#include "ui/window/window_updates.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "ui/runctl/release_update_service.h"
#include "ui/window/window_ports.h"

namespace varn::ui {

void TkUpdateWindow::set_hint(std::string_view text) {
  on_tk([&] { parts_.shell.hint.set(text); });
}

void TkUpdateWindow::set_update_hint(std::string_view text) {
  on_tk([&] { parts_.updates.update_hint.set(text); });
}

void TkUpdateWindow::set_button(UpdateButton button, WidgetState state) {
  const tk::Widget* widget = nullptr;
  switch (button) {
    case UpdateButton::kStart:
      widget = &parts_.shell.start_button;
      break;
    case UpdateButton::kTest:
      widget = &parts_.home.test_button;
      break;
    case UpdateButton::kReopen:
      widget = &parts_.shell.reopen_button;
      break;
    case UpdateButton::kInstall:
      widget = &parts_.updates.install_button;
      break;
    case UpdateButton::kRestart:
      widget = &parts_.updates.restart_button;
      break;
  }
  on_tk([&] { widget->configure({{"-state", widget_state_name(state)}}); });
}

void TkUpdateWindow::stop_session(std::string_view reason) {
  parts_.session.stop(std::string(reason));
}

void TkUpdateWindow::stop() { parts_.stop(); }

void TkUpdateWindow::save_settings() { parts_.save_settings(); }

void TkUpdateWindow::close() { parts_.close(); }

void TkUpdateWindow::show_updates_page() {
  on_tk([&] { parts_.shell.navigate(Page::kUpdates); });
}

void TkUpdateWindow::reveal_update_panel() {
  on_tk([&] { parts_.disclosures.reveal_details(parts_.updates.update_panel); });
}

void TkUpdateWindow::pulse() { parts_.health.pulse(); }

namespace {

std::shared_ptr<UpdateService> update_service(const AppServices& services) {
  if (services.make_update_service) return services.make_update_service();
  // Services without a factory (a test's own): the release service over the start's context.
  if (!services.update)
    throw std::invalid_argument("The window's services name no update service.");
  return std::make_shared<ReleaseUpdateService>(*services.update);
}

}  // namespace

WindowUpdates::WindowUpdates(UpdateWindowParts parts, Scheduler& scheduler, UpdateState& state,
                             const AppServices& services)
    : window(std::move(parts)),
      jobs({scheduler, window, update_service(services)}, state, services.clock, services.version,
           services.native_target) {}

}  // namespace varn::ui
