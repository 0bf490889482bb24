#include "ui/window/varn_app.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "health/diagnostic_code.h"
#include "health/ids.h"
#include "settings/constants.h"
#include "ui/runctl/pacing_settings.h"
#include "ui/runctl/run_records.h"
#include "ui/runctl/shortcut_settings.h"
#include "ui/tk/look.h"
#include "ui/window/health_wiring.h"
#include "ui/window/window_geometry.h"

namespace varn::ui {

namespace {

// The first steps on the root, before any widget exists: the title, the size (never the
// position), the minimum size, then the look.
tk::Widget prepare_root(tk::Interp& tk, const AppCore& core) {
  tk::Widget root = tk.root();
  tk.call({"wm", "title", root, core.title()});
  const int screen_height = static_cast<int>(tk.call({"winfo", "screenheight", root}).to_int());
  tk.call({"wm", "geometry", root, window_geometry(screen_height)});
  tk.call({"wm", "minsize", root, kWindowMinWidth, kWindowMinHeight});
  tk::configure_window_look(tk);
  return root;
}

}  // namespace

VarnApp::VarnApp(tk::Interp& tk_in, DesktopApi* desktop,
                 const std::optional<std::filesystem::path>& settings_path, AppServices services,
                 std::optional<WindowControls> given_controls)
    : tk(tk_in),
      core(desktop, settings_path, std::move(services)),
      root(prepare_root(tk, core)),
      timers(tk),
      controls(given_controls ? std::move(*given_controls) : program_controls()),
      disclosures(tk),
      shell(tk, root),
      home(tk, shell.page(Page::kHome), core.preferences, core.seeds, controls.arm,
           [this] { flows->change_confirmation_mode(); }),
      name(tk, shell.page(Page::kStoreName), disclosures, core.preferences, controls.arm),
      retry(tk, shell.page(Page::kRetryPopup), disclosures, core.preferences, controls.arm),
      shortcuts(tk, shell.page(Page::kShortcuts), core.handover.value().run.shortcuts, core.seeds,
                controls),
      pacing(tk, shell.page(Page::kPacing), disclosures, stored_pacing(),
             controls.save_break_settings),
      updates(tk, shell.page(Page::kUpdates), disclosures, core.services.version,
              last_stop_text(core.journal->last_stop()), controls,
              [this] { run_control->copy_run_diagnostics(); }),
      close_escape(tk, core.seeds.close_escape),
      settings_hint(tk, kSettingsHintText),
      ports(tk, core, {shell, home, name, retry, pacing, updates}) {
  // A failure part-way leaves no widget, root binding or timer that calls into this object.
  try {
    home.build_loop_panel(disclosures, core.handover.value().run.shortcuts.loop.label);
    shell.build_footer(controls.arm, [this] { stop(); });
    build_flows_and_run_control();
    finish_construction();
  } catch (...) {
    teardown();
    throw;
  }
}

VarnApp::~VarnApp() { teardown(); }

void VarnApp::teardown() noexcept {
  // Every callback of the window's widgets and root bindings holds this object or one of its
  // members: none may run once the first of them is gone.
  // No timer of this window may fire into it, and no session stop may reach run control.
  if (run_control) timers.cancel(run_control->state.timer);
  timers.cancel(pending_update_timer());
  timers.cancel(check_timer);
  // The debounced save's timer goes with its saver (settings_ops), which cancels it.
  core.on_session_stop = nullptr;
  // Run control outlives the starts it reaches through the ports.
  ports.modes.unbind();
  try {
    if (tk.call({"winfo", "exists", root}).to_int() != 0) {
      tk.call({"wm", "protocol", root, "WM_DELETE_WINDOW", ""});
    }
  } catch (...) {
    // Tk is going away as well; nothing is left to call us.
  }
  shell.destroy();
}

WindowControls VarnApp::program_controls() {
  return WindowControls{
      .arm = [this](SetupAction action,
                    std::optional<int> countdown) { flows->arm(action, countdown.value_or(5)); },
      .record_hotkey =
          [this](int index) {
            if (index < 0 || index >= kShortcutRows) {
              throw std::out_of_range("No shortcut row " + std::to_string(index) + ".");
            }
            settings_ops->recorder.record_hotkey(static_cast<ShortcutRow>(index));
          },
      .apply_hotkeys = [this] { settings_ops->shortcuts.apply_hotkeys(); },
      .save_pickup = [this] { settings_ops->shortcuts.save_pickup(); },
      .save_chat = [this] { settings_ops->shortcuts.save_chat(); },
      .save_break_settings = [this] { settings_ops->save_break_settings(); },
      .check_for_updates = [this] { update_jobs().check_for_updates(); },
      .install_update = [this] { update_jobs().install_update(); },
      .restart = [this] { update_jobs().restart(); },
      // The monitor's hooks go in front of the terminate handler, the program threads' handler
      // and the interpreter's callback-error chain, where the setup flows' application-error
      // hook runs between the monitor's record and the handler behind it.
      .install_health_hooks =
          [this] {
            core.health->install_hooks(window_error_slot(tk), [this] { flows->health_ui_error(); });
          },
      .start_health = [this] { core.health->start(); },
  };
}

BreakConfig VarnApp::stored_pacing() {
  // The stored pickup shortcut against the action shortcuts, then the stored pacing settings,
  // which seed the Pacing page.
  if (const std::string& warning = core.recheck_pickup(); !warning.empty()) {
    shortcuts.pickup_warning.set(warning);
  }
  return core.read_stored_breaks();
}

// --- The last steps ---------------------------------------------------------------------------

void VarnApp::build_flows_and_run_control() {
  WindowPorts& p = ports;
  StateHandover handed = core.take_handover();
  // The update jobs first: run control and the setup flows' starts ask them whether runs may
  // start.
  update_window = std::make_unique<WindowUpdates>(
      UpdateWindowParts{.shell = shell,
                        .home = home,
                        .updates = updates,
                        .disclosures = disclosures,
                        .session = *core.session,
                        .health = *core.health,
                        .stop = [this] { stop(); },
                        .save_settings = [this] { settings_ops->saver.save_settings(); },
                        .close = [this] { close(); }},
      timers, core.state, core.services);
  flows = std::make_unique<SetupFlows>(
      SetupPorts{
          .desktop = *core.desktop,
          .session = *core.session,
          .scheduler = timers,
          .clock = core.services.clock,
          .variables = {.hint = p.hint,
                        .dialog_hint = p.dialog_hint,
                        .retry_hint = p.retry_hint,
                        .confirm_enter = p.confirm_enter,
                        .switches = {.vary_enabled = p.vary_enabled,
                                     .until_success = p.until_success,
                                     .auto_enabled = p.auto_enabled,
                                     .break_enabled = p.break_enabled,
                                     .slow_enabled = p.slow_enabled},
                        .rate = p.rate,
                        .seconds = p.seconds,
                        .store_name = p.store_name,
                        .retry_enabled = p.retry_enabled,
                        .loop_hint = p.loop_hint,
                        .loop_quantity = p.loop_quantity,
                        .loop_price = p.loop_price,
                        .loop_confirm = p.loop_confirm},
          .inputs = p.inputs,
          .indicators = p.indicators,
          .stop_run = [this] { stop(); },
          // Run control is made right after the flows; these run only once both exist.
          .run = {
              .run_block_reason = [this] { return std::string(update_jobs().run_block_reason()); },
              .updating = [this] { return core.state.update_busy || core.state.restart_required; },
              .read_break_settings = [this] { return read_break_settings(ports.pacing); },
              .save_settings = [this] { settings_ops->saver.save_settings(); },
              .remote_diagnostic =
                  [this](std::string_view event, std::string_view action, std::string_view reason) {
                    run_control->remote_diagnostic(event, action, reason);
                  },
              .record_run = [this](
                                std::string_view event,
                                const Json& details) { run_control->record_run(event, details); },
              .start_heartbeat = [this] { run_control->start_heartbeat(); },
              .start_shortcut_label =
                  [this] { return run_control->state.shortcuts.actions[0].label; },
              .stop_keys = [this] { return run_control->state.shortcuts.actions[1].keys; }},
          .dialog_settings_path = core.files.dialog_settings_path,
          .loop_settings_path = core.files.loop_settings_path},
      std::move(handed.setup));
  setup_services = std::make_unique<WindowSetupServices>(*flows);

  DiagnosticsLink link;
  if (core.diagnostics) link.sink = &p.diagnostics;
  link.health = &p.diagnostics;
  link.installation_id = core.installation->value();
  link.code = [](std::string_view reason) { return std::string(diagnostic_code(reason)); };
  link.new_id = random_uuid_hex;
  run_control =
      std::make_unique<RunControl>(RunControlPorts{.scheduler = timers,
                                                   .session = *core.session,
                                                   .desktop = *core.desktop,
                                                   .journal = *core.journal,
                                                   .variables = p.run_variables,
                                                   .view = p.view,
                                                   .setup = *setup_services,
                                                   .gate = update_jobs(),
                                                   .modes = p.modes},
                                   core.services.clock, core.services.version, std::move(link));
  run_control->state = std::move(handed.run);
  core.on_session_stop = [this](const std::string& reason) {
    run_control->record_session_stop(reason);
  };
  settings_ops =
      std::make_unique<SettingsOperations>(SettingsOperationsParts{.tk = tk,
                                                                   .core = core,
                                                                   .scheduler = timers,
                                                                   .control = *run_control,
                                                                   .flows = *flows,
                                                                   .jobs = update_jobs(),
                                                                   .ports = p,
                                                                   .setup = *setup_services,
                                                                   .shortcuts = shortcuts,
                                                                   .home = home,
                                                                   .pacing = pacing,
                                                                   .settings_hint = settings_hint,
                                                                   .close_escape = close_escape,
                                                                   .check_timer = check_timer});
  p.modes.bind(settings_ops->starts);
  settings_ops->shortcuts.refresh_hotkey_label();
  p.inputs.mark_built();
}

tk::Variable& VarnApp::preference_variable(std::string_view key) {
  if (key == "rate") return home.rate;
  if (key == "seconds") return home.seconds;
  if (key == "confirm_enter") return home.confirm_enter;
  if (key == "until_success") return home.until_success;
  if (key == "auto_enabled") return name.auto_enabled;
  if (key == "retry_enabled") return retry.retry_enabled;
  if (key == "store_name") return name.store_name;
  if (key == "close_escape") return close_escape;
  throw std::out_of_range("No window variable for the preference \"" + std::string(key) + "\".");
}

void VarnApp::finish_construction() {
  for (const PreferenceDefault& preference : PREFERENCE_DEFAULTS) {
    preference_vars.emplace_back(std::string(preference.key), &preference_variable(preference.key));
  }
  for (auto& [key, variable] : preference_vars) watched.push_back(variable);
  for (tk::Variable* variable : std::initializer_list<tk::Variable*>{
           &pacing.break_enabled, &pacing.slow_enabled, &pacing.vary_enabled}) {
    watched.push_back(variable);
  }
  for (auto& [key, variable] : pacing.break_vars) watched.push_back(&variable);
  for (auto& [key, variable] : pacing.pace_vars) watched.push_back(&variable);

  for (tk::Variable* variable : watched) variable->on_write([this] { schedule_settings_save(); });
  shell.initialize_accessibility();
  for (tk::Variable* variable : watched) {
    variable->on_write([this] { flows->refresh_setup_summary(); });
  }
  shell.navigate(kFirstPage);
  flows->refresh_capture_indicators();
  tk.call({"wm", "protocol", root, "WM_DELETE_WINDOW", tk::Command([this] { close(); })});

  run_control->begin_polling();
  update_jobs().begin_pump();
  check_timer = timers.after(kFirstUpdateCheckDelayMs, [this] {
    check_timer = 0;  // runs once
    update_jobs().check_for_updates();
  });
  controls.install_health_hooks();
  controls.start_health();
}

}  // namespace varn::ui
