// The Updates page: the app updates section (installed version, update hint, check, install,
// restart), support and diagnostics (the last stop, the run diagnostics copy), the privacy details
// and the diagnostics note.
//
//   UpdatesPage updates(tk, shell.page(Page::kUpdates), disclosures, core.services.version,
//                       last_stop_text(core.journal->last_stop()), controls, copy_diagnostics);
//   disclosures.reveal_details(updates.update_panel);
//
// The page owns its variables and widgets; its buttons run `controls` and `copy_diagnostics`.
#pragma once

#include <functional>
#include <string>

#include "ui/tk/interp.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/controls.h"
#include "ui/window/disclosures.h"

namespace varn::ui {

inline constexpr const char* kUpdateHintText = "Checks automatically. Settings stay saved.";
inline constexpr const char* kDiagnosticsNote =
    "Technical diagnostics are sent automatically. Admin can see setup, timing, process/system "
    "memory, resource counts, UI wait times and sanitized code locations for 30 days. A small "
    "local marker can report an unclean exit after relaunch; it does not prove a crash. No "
    "passwords, chat text, screenshots, full file paths or raw exception messages are sent.";

class UpdatesPage {
 public:
  UpdatesPage(tk::Interp& tk, const tk::Widget& content, Disclosures& disclosures,
              const std::string& version, const std::string& last_stop,
              const WindowControls& controls, const std::function<void()>& copy_diagnostics);
  UpdatesPage(const UpdatesPage&) = delete;
  UpdatesPage& operator=(const UpdatesPage&) = delete;

  tk::StringVar update_hint;
  tk::StringVar last_stop_hint;
  tk::Widget update_panel;
  tk::Widget install_button;
  tk::Widget restart_button;

 private:
  void build(tk::Interp& tk, const tk::Widget& updates, Disclosures& disclosures,
             const std::string& version, const WindowControls& controls,
             const std::function<void()>& copy_diagnostics);
};

}  // namespace varn::ui
