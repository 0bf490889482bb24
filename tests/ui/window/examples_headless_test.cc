// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/break_config.h"
#include "settings/preferences.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/run_records.h"
#include "ui/runctl/shortcut_settings.h"
#include "ui/setup/setup_flows.h"
#include "ui/tk/interp.h"
#include "ui/tk/widget.h"
#include "ui/window/app_core.h"
#include "ui/window/collaborators.h"
#include "ui/window/controls.h"
#include "ui/window/dialog_pages.h"
#include "ui/window/disclosures.h"
#include "ui/window/health_wiring.h"
#include "ui/window/home_page.h"
#include "ui/window/installation_id.h"
#include "ui/window/pacing_page.h"
#include "ui/window/page_building.h"
#include "ui/window/pages.h"
#include "ui/window/registry.h"
#include "ui/window/scroll_steps.h"
#include "ui/window/settings_files.h"
#include "ui/window/settings_operations.h"
#include "ui/window/shell.h"
#include "ui/window/shortcut_recorder.h"
#include "ui/window/shortcuts_page.h"
#include "ui/window/text_layout.h"
#include "ui/window/updates_page.h"
#include "ui/window/varn_app.h"
#include "ui/window/window_geometry.h"
#include "ui/window/window_ports.h"
#include "ui/window/window_updates.h"
#include "update/update_context.h"

namespace varn::ui {
namespace {
// clang-format off
[[maybe_unused]] void app_core_example(const std::filesystem::path& folder) {
  // example: ui/window/app_core.h
  AppCore core(nullptr, folder / "Varnlo Settings.json");   // reads files, writes none
  std::string stop = core.handover->run.shortcuts.actions[1].label;   // "Ctrl+Alt+X"
  // ... the pages up to the Shortcuts page ...
  std::string warning = core.recheck_pickup();              // "" or "Pickup disabled: ..."
  BreakConfig breaks = core.read_stored_breaks();           // seeds the Pacing page
  // end example
  (void)stop;
  (void)warning;
  (void)breaks;
}

[[maybe_unused]] void collaborators_example(const UpdateContext& context) {
  // example: ui/window/collaborators.h
  AppServices services = AppServices::defaults();   // the program's own collaborators
  services.make_diagnostics = [&](const std::string& id) {
    return make_program_reporter(id, context.ca_file);
  };
  AppCore core(nullptr, std::nullopt, std::move(services));
  // end example
  (void)core;
}

[[maybe_unused]] void controls_example(VarnApp& app, const tk::Widget& page) {
  // example: ui/window/controls.h
  WindowControls controls = app.program_controls();
  page.child("ttk::button", {{"-command", tk::Command([&] { controls.apply_hotkeys(); })}});
  // end example
}

[[maybe_unused]] void dialog_pages_example(tk::Interp& tk, Shell& shell, Disclosures& disclosures,
                                           AppCore& core, const ArmControl& arm) {
  // example: ui/window/dialog_pages.h
  NamePage name(tk, shell.page(Page::kStoreName), disclosures, core.preferences, arm);
  RetryPage retry(tk, shell.page(Page::kRetryPopup), disclosures, core.preferences, arm);
  name.capture_details.at("name_ok");   // the label the capture indicators redraw
  // end example
  (void)retry;
}

[[maybe_unused]] void disclosures_example(tk::Interp& tk, const tk::Widget& pacing_content) {
  // example: ui/window/disclosures.h
  Disclosures disclosures(tk);
  tk::Widget help = disclosures.add(Page::kPacing, pacing_content, "Pacing help");   // closed
  disclosures.reveal_details(help);                                    // open, "-  Pacing help"
  disclosures.sections.at("Pacing: Pacing help");                      // the same body
  // end example
}

[[maybe_unused]] void health_wiring_example(tk::Interp& tk, AppCore& core,
                                            std::unique_ptr<SetupFlows>& flows,
                                            AppServices& services, const UpdateContext& context) {
  // example: ui/window/health_wiring.h
  core.health->install_hooks(window_error_slot(tk), [&] { flows->health_ui_error(); });
  services.make_diagnostics = [&](const std::string& id) {   // AppServices::defaults()
    return make_program_reporter(id, context.ca_file);
  };
  // end example
}

[[maybe_unused]] void home_page_example(tk::Interp& tk, Shell& shell, Disclosures& disclosures,
                                        AppCore& core, const ArmControl& arm,
                                        const std::function<void()>& confirm_mode) {
  // example: ui/window/home_page.h
  HomePage home(tk, shell.page(Page::kHome), core.preferences, core.seeds, arm, confirm_mode);
  // ... the other pages ...
  home.build_loop_panel(disclosures, "Ctrl+Alt+L");
  // end example
}

[[maybe_unused]] void installation_id_example(const SettingsFiles& files,
                                              const UpdateContext& context,
                                              std::unique_ptr<DiagnosticsReporterPort>& reporter) {
  // example: ui/window/installation_id.h
  InstallationId id(files.installation_path);   // reads, never writes
  reporter = make_program_reporter(id.value(), context.ca_file);
  // ... until the first settings save, which stores a new identifier, never over a good one:
  id.persist();
  // end example
}

[[maybe_unused]] void pacing_page_example(tk::Interp& tk, Shell& shell, Disclosures& disclosures,
                                          AppCore& core, const WindowControls& controls) {
  // example: ui/window/pacing_page.h
  PacingPage pacing(tk, shell.page(Page::kPacing), disclosures, core.read_stored_breaks(),
                    controls.save_break_settings);
  pacing.break_vars.at("click_min").get();   // "150"
  // end example
}

[[maybe_unused]] void page_building_example(tk::Interp& tk, const tk::Widget& page,
                                            const ArmControl& arm) {
  // example: ui/window/page_building.h
  const tk::Widget title =
      place(tk, "pack", page.child("ttk::label", {{"-text", "Pacing"}}), {"-anchor", "w"});
  page.child("ttk::button", {{"-command", arm_command(arm, SetupAction::kCapture)}});
  // end example
  (void)title;
}

[[maybe_unused]] void pages_example(const std::function<void(Page)>& tab_page) {
  // example: ui/window/pages.h
  for (Page page : kNotebookOrder) tab_page(page);         // the notebook's tabs, in order
  std::string_view label = nav_label(Page::kShortcuts);   // "Keys"
  Page fourth = kSidebarOrder[3];                          // Page::kPacing: Ctrl+4
  std::optional<Page> named = page_named("Store name");    // Page::kStoreName
  // end example
  (void)label;
  (void)fourth;
  (void)named;
}

[[maybe_unused]] void registry_example(tk::Interp& tk, const tk::Widget& outer) {
  // example: ui/window/registry.h
  Registry<tk::Widget, Page> pages;
  pages.add(Page::kHome, outer);
  const tk::Widget& frame = pages.at(Page::kHome);   // std::out_of_range for another key
  for (const auto& [page, each] : pages) tk.call({"pack", each});   // in the order added
  // end example
  (void)frame;
}

[[maybe_unused]] void scroll_steps_example(int delta, int focus_top, int canvas_top,
                                           int focus_height, int canvas_height,
                                           std::span<const int> needs) {
  // example: ui/window/scroll_steps.h
  std::optional<int> units = wheel_units(delta);   // none: the wheel event passes on
  int reveal = reveal_units(focus_top - canvas_top, focus_height, canvas_height);  // 0: in view
  int shell = sidebar_shell_width(needs);          // needs[i] = nav_button_need(req, text)
  // end example
  (void)units;
  (void)reveal;
  (void)shell;
}

[[maybe_unused]] void settings_files_example(const std::optional<std::filesystem::path>& given,
                                             const AppServices& services) {
  // example: ui/window/settings_files.h
  std::filesystem::path anchor = choose_settings_path(
      given, services.native_target, services.compiled_settings, program_folder());
  SettingsFiles files = settings_files_beside(anchor);
  read_preferences(files.preferences_path);
  // end example
}

[[maybe_unused]] void settings_operations_example(
    std::unique_ptr<SettingsOperations>& settings_ops, const SettingsOperationsParts& parts) {
  // example: ui/window/settings_operations.h
  settings_ops = std::make_unique<SettingsOperations>(parts);   // a SettingsOperationsParts
  settings_ops->shortcuts.apply_hotkeys();          // "Apply & save shortcuts"
  settings_ops->saver.schedule_settings_save();     // every traced write
  settings_ops->closer.close();                     // WM_DELETE_WINDOW
  // end example
}

[[maybe_unused]] void shell_example(tk::Interp& tk, const ArmControl& arm,
                                    RunControl& run_control) {
  // example: ui/window/shell.h
  Shell shell(tk, tk.root());                          // after the look, before the pages
  tk::Widget pacing = shell.page(Page::kPacing);       // the content frame a page fills
  shell.build_footer(arm, [&] { run_control.stop(); });
  shell.navigate(Page::kPacing);
  // end example
  (void)pacing;
}

[[maybe_unused]] void shortcut_recorder_example(tk::Interp& tk, DesktopApi& desktop,
                                                ShortcutSettings& shortcut_settings,
                                                const tk::Widget& button) {
  // example: ui/window/shortcut_recorder.h
  ShortcutRecorder recorder(tk, desktop, shortcut_settings);
  button.configure(
      {{"-command", tk::Command([&] { recorder.record_hotkey(ShortcutRow::kLoop); })}});
  // end example
}

[[maybe_unused]] void shortcuts_page_example(tk::Interp& tk, Shell& shell, AppCore& core,
                                             const WindowControls& controls) {
  // example: ui/window/shortcuts_page.h
  ShortcutsPage keys(tk, shell.page(Page::kShortcuts), core.handover->run.shortcuts, core.seeds,
                     controls);
  keys.pickup_warning.set(core.recheck_pickup());
  // end example
}

[[maybe_unused]] void text_layout_example(
    int canvas_width, const MeasureText& measure, const std::string& widget_text,
    const std::function<void(const std::string&)>& set_widget_text) {
  // example: ui/window/text_layout.h
  std::optional<int> width = page_width(canvas_width);          // nullopt: too narrow, skip
  int limit = wrap_limit(*width, /*check_button=*/false);
  std::string shown = wrap_text("Start relisting loop (5s) · Ctrl+Alt+L", limit, measure);
  // end example
  // example: ui/window/text_layout.h
  WrappedText state;                                             // one per widget
  const std::string& text = state.layout(widget_text, limit, measure);
  if (text != widget_text) set_widget_text(text);
  // end example
  (void)shown;
}

[[maybe_unused]] int text_layout_room_example(int room, const MeasureText& measure) {
  // example: ui/window/text_layout.h
  const int inner = room - padding_width({12}) - 2 * 2;          // padding 12, border 2
  const std::vector<Slot> row{
      {.manager = Slot::Manager::kGrid, .column = 0, .natural = 180, .least = 90},  // a label
      {.manager = Slot::Manager::kGrid, .column = 1, .margin = 24, .natural = 178,
       .least = 178}};                                           // an entry, padx 12
  const std::vector<int> rooms = rooms_in_master(inner, row);    // rooms[0]: inner - 202
  int wrap = label_wrap(rooms[0], kTextInset, text_span("Quantity", measure));
  // end example
  return wrap;
}

[[maybe_unused]] void updates_page_example(tk::Interp& tk, Shell& shell, Disclosures& disclosures,
                                           AppCore& core, const WindowControls& controls,
                                           const std::function<void()>& copy_diagnostics) {
  // example: ui/window/updates_page.h
  UpdatesPage updates(tk, shell.page(Page::kUpdates), disclosures, core.services.version,
                      last_stop_text(core.journal->last_stop()), controls, copy_diagnostics);
  disclosures.reveal_details(updates.update_panel);
  // end example
}

[[maybe_unused]] void varn_app_example() {
  // example: ui/window/varn_app.h
  tk::Interp tk;
  VarnApp app(tk);                                 // the real desktop, the program's settings
  app.pacing.break_hint.get();                     // a page's own variable
  app.shell.navigate(Page::kPacing);
  tk.main_loop();
  // end example
}

[[maybe_unused]] void window_geometry_example(tk::Interp& tk, const tk::Widget& root) {
  // example: ui/window/window_geometry.h
  std::string title = window_title("1.19.22");   // "Varnlo 1.19.22 - Free Market assistant"
  std::string size = window_geometry(1080);      // "980x820": the size, never the position
  tk.call({"wm", "title", root, title});
  tk.call({"wm", "geometry", root, size});
  // end example
}

[[maybe_unused]] void window_ports_example(tk::Interp& tk, AppCore& core, Shell& shell,
                                           HomePage& home, NamePage& name, RetryPage& retry,
                                           PacingPage& pacing, UpdatesPage& updates,
                                           SetupFlows& flows) {
  // example: ui/window/window_ports.h
  WindowPorts ports(tk, core, {shell, home, name, retry, pacing, updates});
  DependentInputs& inputs = ports.inputs;            // the setup flows' SetupPorts::inputs
  IndicatorWidgets& indicators = ports.indicators;   // and SetupPorts::indicators
  WindowSetupServices setup(flows);                  // run control's view of the flows
  // end example
  (void)inputs;
  (void)indicators;
  (void)setup;
}

[[maybe_unused]] void window_updates_example(Shell& shell, HomePage& home, UpdatesPage& updates,
                                             Disclosures& disclosures, AppCore& core,
                                             Scheduler& timers,
                                             std::unique_ptr<RunControl>& control,
                                             const std::function<void()>& save_settings,
                                             const std::function<void()>& close) {
  // example: ui/window/window_updates.h
  WindowUpdates update_window({.shell = shell, .home = home, .updates = updates,
                               .disclosures = disclosures, .session = *core.session,
                               .health = *core.health, .stop = [&] { control->stop(); },
                               .save_settings = save_settings, .close = close},
                              timers, core.state, core.services);   // the services' service
  RunGate& gate = update_window.jobs;   // run control's RunControlPorts::gate
  update_window.jobs.begin_pump();      // the first pass, 200 ms later
  // end example
  (void)gate;
}
// clang-format on
}  // namespace
}  // namespace varn::ui
