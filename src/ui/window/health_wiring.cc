#include "ui/window/health_wiring.h"

#include <exception>
#include <optional>
#include <utility>

#include "health/diagnostics_post.h"
#include "update/hand_off.h"
#include "update/update_os.h"
#include "varnlo/build_info.h"

namespace varn::ui {

UiErrorSlot window_error_slot(tk::Interp& tk) {
  return ui_error_chain_slot<tk::CallbackFailure>(
      [&tk](tk::ErrorHandler handler) { return tk.replace_error_handler(std::move(handler)); },
      [](const tk::CallbackFailure& f) {
        return UiFailure{f.origin, f.message, f.error_info, f.error};
      },
      [](const UiFailure& f) {
        return tk::CallbackFailure{f.origin, f.message, f.error_info, f.error};
      });
}

bool ReporterPort::submit_for(const Json& event) noexcept {
  try {
    return reporter_->submit_for(Json(event));
  } catch (...) {
    return false;  // the copy could not be made: refused, like a full queue
  }
}

std::filesystem::path diagnostics_ca_file(std::string_view target, std::string_view build_ca_file,
                                          const std::optional<std::string>& named) {
  if (target.empty()) return std::filesystem::path(build_ca_file);
  if (named) return std::filesystem::path(*named);
  return {};
}

std::unique_ptr<DiagnosticsReporterPort> make_program_reporter(const std::string& installation_id) {
  // Read once, when the window makes its reporter: after the start-up's certificate set-up.
  const std::filesystem::path ca_file = diagnostics_ca_file(
      build::TARGET, build::UPDATE_CA_FILE, environment_variable(kCertificateVariable));
  Transport transport = diagnostics_transport(
      {.url = build::DIAGNOSTICS_URL, .ca_file = ca_file, .version = build::VERSION});
  return std::make_unique<ReporterPort>(std::make_unique<DiagnosticReporter>(
      installation_id, std::move(transport), ReporterOptions{.version = build::VERSION}));
}

}  // namespace varn::ui
