// The window's side of the health layer: the callback-error chain of the Tk layer as the health
// monitor's window slot, and the program's diagnostics reporter behind DiagnosticsReporterPort.
//
//   core.health->install_hooks(window_error_slot(tk), [&] { flows->health_ui_error(); });
//   services.make_diagnostics = [&](const std::string& id) {   // AppServices::defaults()
//     return make_program_reporter(id, context.ca_file);
//   };
//
// The reporter posts through health's default transport to the build's diagnostics endpoint.
// A build that names none (the default) gets a reporter all the same: each post is refused at
// once without touching the network and is never tried again, so events neither pile up nor
// hold anything up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "health/hooks.h"
#include "health/reporter.h"
#include "ui/tk/interp.h"
#include "ui/window/collaborators.h"

namespace varn::ui {

// The interpreter's callback-error chain as a UiErrorSlot; handlers keep their identity across
// it, so the monitor's close can tell whether its hook is still the one in place.
UiErrorSlot window_error_slot(tk::Interp& tk);

// DiagnosticReporter as the window's port.
class ReporterPort final : public DiagnosticsReporterPort {
 public:
  explicit ReporterPort(std::unique_ptr<DiagnosticReporter> reporter)
      : reporter_(std::move(reporter)) {}
  bool submit_for(const Json& event) noexcept override;
  QueueStats queue_stats() const noexcept override { return reporter_->queue_stats(); }
  void close() override { reporter_->close(); }

 private:
  std::unique_ptr<DiagnosticReporter> reporter_;
};

// The program's reporter for `installation_id`: the default transport to build::DIAGNOSTICS_URL,
// posting build::VERSION and trusting `ca_file`, the CA file of the update connections (the
// update context's, which a compiled release's certificate set-up points at its own bundle). An
// empty `ca_file` makes every post fail like an update connection without one.
std::unique_ptr<DiagnosticsReporterPort> make_program_reporter(
    const std::string& installation_id, const std::filesystem::path& ca_file);

}  // namespace varn::ui
