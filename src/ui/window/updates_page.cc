#include "ui/window/updates_page.h"

#include <utility>
#include <vector>

#include "ui/window/page_building.h"

namespace varn::ui {

namespace {

using tk::Widget;

}  // namespace

UpdatesPage::UpdatesPage(tk::Interp& tk, const Widget& content, Disclosures& disclosures,
                         const std::string& version, const std::string& last_stop,
                         const WindowControls& controls,
                         const std::function<void()>& copy_diagnostics)
    : update_hint(tk, kUpdateHintText),
      last_stop_hint(tk, last_stop),
      update_panel(tk, ""),
      install_button(tk, ""),
      restart_button(tk, "") {
  build(tk, content, disclosures, version, controls, copy_diagnostics);
}

void UpdatesPage::build(tk::Interp& tk, const Widget& updates, Disclosures& disclosures,
                        const std::string& version, const WindowControls& controls,
                        const std::function<void()>& copy_diagnostics) {
  const auto pack = [&tk](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  update_panel = disclosures.add(Page::kUpdates, updates, "App updates");
  pack(update_panel.child("ttk::label", {{"-text", "Installed version " + version}}),
       {"-anchor", "w", "-pady", 4});
  pack(update_panel.child("ttk::label", {{"-textvariable", update_hint}, {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
  pack(update_panel.child("ttk::button", {{"-text", "Check for updates"},
                                          {"-command", tk::Command(controls.check_for_updates)}}),
       {"-anchor", "w", "-pady", 4});
  install_button =
      pack(update_panel.child("ttk::button", {{"-text", "Install update"},
                                              {"-command", tk::Command(controls.install_update)},
                                              {"-state", "disabled"}}),
           {"-anchor", "w", "-pady", 4});
  restart_button =
      pack(update_panel.child("ttk::button", {{"-text", "Restart Varnlo"},
                                              {"-command", tk::Command(controls.restart)},
                                              {"-state", "disabled"}}),
           {"-anchor", "w", "-pady", 4});

  const Widget support = disclosures.add(Page::kUpdates, updates, "Support & diagnostics");
  pack(support.child("ttk::label", {{"-textvariable", last_stop_hint}, {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
  pack(support.child("ttk::button", {{"-text", "Copy run diagnostics"},
                                     {"-command", tk::Command(copy_diagnostics)}}),
       {"-anchor", "w", "-pady", 4});

  const Widget details = disclosures.add(Page::kUpdates, updates, "Privacy details");
  pack(details.child("ttk::label",
                     {{"-text", "Ctrl + 1–6 opens Home, Name, Retry, Pacing, Keys and Updates."},
                      {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
  pack(updates.child(
           "ttk::label",
           {{"-text", kDiagnosticsNote}, {"-wraplength", 510}, {"-foreground", "#7a6d59"}}),
       {"-anchor", "w", "-pady", 6});
}

}  // namespace varn::ui
