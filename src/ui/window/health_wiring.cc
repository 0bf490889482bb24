#include "ui/window/health_wiring.h"

#include <exception>
#include <utility>

#include "health/diagnostics_post.h"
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

std::unique_ptr<DiagnosticsReporterPort> make_program_reporter(
    const std::string& installation_id, const std::filesystem::path& ca_file) {
  Transport transport = diagnostics_transport(
      {.url = build::DIAGNOSTICS_URL, .ca_file = ca_file, .version = build::VERSION});
  return std::make_unique<ReporterPort>(std::make_unique<DiagnosticReporter>(
      installation_id, std::move(transport), ReporterOptions{.version = build::VERSION}));
}

}  // namespace varn::ui
