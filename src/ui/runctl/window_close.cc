#include "ui/runctl/window_close.h"

namespace varn::ui {

template <class Step>
void WindowClose::guarded(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
    ports_.services.report_error(std::current_exception());
  }
}

void WindowClose::close() {
  if (ports_.services.update_busy()) {
    ports_.variables.set_text(StatusText::kHint, kUpdateBusyCloseText);
    return;
  }
  CloseServices& services = ports_.services;
  guarded([this] { ports_.saver.save_settings(); });
  // The run's stop record and event go out while the monitor and the reporter still take them.
  guarded([this] { ports_.session.stop(kClosedByUserReason); });
  guarded([&services] { services.close_health(); });
  guarded([&services] { services.close_diagnostics(); });
  // Cancels an armed countdown; the run already ended, so no second stop record follows.
  guarded([this] { ports_.control.stop(); });
  guarded([this] {
    ports_.scheduler.cancel(ports_.control.state.timer);
    ports_.control.state.timer = 0;
  });
  guarded([this, &services] { ports_.scheduler.cancel(services.update_timer()); });
  guarded([this, &services] { ports_.scheduler.cancel(services.check_timer()); });
  guarded([&services] { services.destroy_root(); });
}

}  // namespace varn::ui
