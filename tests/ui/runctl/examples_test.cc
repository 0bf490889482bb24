// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "health/diagnostic_code.h"
#include "session/click_session.h"
#include "settings/run_journal.h"
#include "ui/ports/scheduler.h"
#include "ui/ports/variables.h"
#include "ui/runctl/mode_starts.h"
#include "ui/runctl/number_forms.h"
#include "ui/runctl/pacing_settings.h"
#include "ui/runctl/ports.h"
#include "ui/runctl/process_start.h"
#include "ui/runctl/release_update_service.h"
#include "ui/runctl/run_control.h"
#include "ui/runctl/run_event.h"
#include "ui/runctl/run_records.h"
#include "ui/runctl/settings_saving.h"
#include "ui/runctl/shortcut_poll.h"
#include "ui/runctl/shortcut_settings.h"
#include "ui/runctl/status_render.h"
#include "ui/runctl/update_events.h"
#include "ui/runctl/update_jobs.h"
#include "ui/runctl/window_close.h"
#include "update/update_context.h"
#include "varnlo/build_info.h"

namespace varn::ui {
namespace {
// clang-format off

[[maybe_unused]] void mode_starts_example(RunControl& control, ClickSession& session,
                                          DesktopApi& desktop, SetupServices& setup,
                                          RunGate& gate, RunVariables& variables,
                                          const ModeStartVariables& page_vars) {
  // example: ui/runctl/mode_starts.h
  PickupChatStarts starts({control, session, desktop, setup, gate, variables, page_vars});
  // `control`'s ports name `starts` as their `modes`: its shortcut poller calls them
  starts.start_pickup();   // as the pickup shortcut does
  // end example
}

[[maybe_unused]] void number_forms_example() {
  // example: ui/runctl/number_forms.h
  std::string line;
  append_general(line, 3.0);        // "3"      (at most six significant digits, like %g)
  append_one_decimal(line, 2.94);   // "2.9"
  append_whole(line, 1234.5);       // "1234"   (ties to even)
  append_int(line, 412);            // "412"
  // end example
}

[[maybe_unused]] void pacing_settings_example(const PacingVariables& pacing,
                                              StringVariable& break_hint,
                                              const std::filesystem::path& folder) {
  // example: ui/runctl/pacing_settings.h
  BreakConfig config = read_break_settings(pacing);   // ValueError with the sentence to show
  config.enabled = false;                             // a fresh record: the page is untouched
  save_break_settings(pacing, break_hint, folder / "Varnlo Breaks.json");
  // end example
  static_cast<void>(config);
}

[[maybe_unused]] void ports_example(Scheduler& scheduler, ClickSession& session,
                                    DesktopApi& desktop, RunJournal& journal,
                                    RunVariables& variables, RunView& view, SetupServices& setup,
                                    RunGate& gate, ModeStarts& modes,
                                    const DiagnosticsLink& diagnostics) {
  // example: ui/runctl/ports.h
  RunControl control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
                     monotonic_clock(), build::VERSION, diagnostics);
  session.on_stop = [&](const std::string& reason) { control.record_session_stop(reason); };
  control.begin_polling();
  // end example
}

[[maybe_unused]] void process_start_example() {
  // example: ui/runctl/process_start.h
  start_program_in({"/opt/varnlo/varnlo"}, "/home/player/Varnlo");
  // end example
}

[[maybe_unused]] void release_update_service_example(const UpdateContext& ctx,
                                                     Scheduler& scheduler, UpdateWindow& window,
                                                     UpdateState& update_state,
                                                     const Clock& clock) {
  // example: ui/runctl/release_update_service.h
  auto service = std::make_shared<ReleaseUpdateService>(ctx);   // after setup_certificates
  UpdateJobs jobs({scheduler, window, service}, update_state, clock, ctx.version, ctx.target);
  // end example
}

[[maybe_unused]] void run_control_example(Scheduler& scheduler, ClickSession& session,
                                          DesktopApi& desktop, RunJournal& journal,
                                          RunVariables& variables, RunView& view,
                                          SetupServices& setup, RunGate& gate, ModeStarts& modes,
                                          const Clock& clock, const std::string& version,
                                          DiagnosticsLink diagnostics) {
  // example: ui/runctl/run_control.h
  RunControl control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
                     clock, version, std::move(diagnostics));
  session.on_stop = [&](const std::string& reason) { control.record_session_stop(reason); };
  control.begin_polling();          // first pass 15 ms from now, then it re-arms itself
  // ... and at the window's close:
  scheduler.cancel(control.state.timer);
  // end example
}

[[maybe_unused]] void run_event_example(const ClickSession& session) {
  // example: ui/runctl/run_event.h
  RunEventFacts facts;      // what the window and the desktop said, gathered by RunControl
  facts.event = "stop";
  facts.code = diagnostic_code("Stopped by user.");   // "user_stop"; and the other facts
  Json event = run_event(facts, session);
  // end example
}

[[maybe_unused]] void run_records_example(const ClickSession& session, RunJournal& journal) {
  // example: ui/runctl/run_records.h
  Json fields = record_fields(session, "1.19.22");
  // {"version": "1.19.22", "clicks": 412, "elapsed": 37.5, "retries": 2, "rate": 3.0}
  std::string stop = last_stop_text(journal.last_stop());
  // "Last stop (2024-05-01 14:03:22+0200): Stopped by user."
  // end example
}

[[maybe_unused]] void settings_saving_example(Scheduler& scheduler, StringVariable& settings_hint,
                                              const PreferenceVariables& preferences,
                                              const PacingVariables& pacing,
                                              const std::filesystem::path& folder,
                                              const std::function<void()>& save_loop,
                                              const std::function<void()>& after_save) {
  // example: ui/runctl/settings_saving.h
  SettingsSaver saver({scheduler, settings_hint, preferences, pacing,
                       folder / "Varnlo Preferences.json", folder / "Varnlo Breaks.json",
                       save_loop, after_save});
  saver.schedule_settings_save();   // the write trace of each traced variable
  if (!saver.save_settings()) return;   // at once (close, arm, ...); the hint says why
  // end example
}

[[maybe_unused]] void shortcut_poll_example(DesktopApi& desktop,
                                            const ShortcutsInForce& shortcuts,
                                            ShortcutEdges& edges, const RunFacts& facts,
                                            const std::function<void()>& stop,
                                            StringVariable& hint) {
  // example: ui/runctl/shortcut_poll.h
  HeldShortcuts held = read_held_shortcuts(desktop, shortcuts);
  ShortcutDecision d = decide_shortcuts(held, edges, facts);   // updates `edges`
  if (d.action == ShortcutAction::kStop) stop();   // and so on for the other actions
  if (d.hint) hint.set(d.hint);
  // end example
}

[[maybe_unused]] void shortcut_settings_example(RunControl& control, ClickSession& session,
                                                RunVariables& variables,
                                                const KeysPageVariables& page,
                                                const KeysPagePaths& paths,
                                                StringVariable& loop_caption) {
  // example: ui/runctl/shortcut_settings.h
  ShortcutSettings keys({control, session, variables, page, paths,
                         [&](std::string_view text) { loop_caption.set(std::string(text)); }});
  keys.refresh_hotkey_label();   // once, when the summary variable exists
  keys.apply_hotkeys();          // "Apply & save shortcuts"
  keys.save_pickup();            // "Save pickup settings"
  // end example
}

[[maybe_unused]] void status_render_example(ClickSession& session, bool was_active,
                                            StringVariable& metric, StringVariable& progress,
                                            StringVariable& hint) {
  // example: ui/runctl/status_render.h
  StatusThrottle throttle;    // lives as long as the window
  StatusRender lines;         // reused buffers
  std::string_view word = render_status(session, was_active, throttle, lines);
  if (lines.rendered) {
    metric.set(lines.metric);
    progress.set(lines.progress);
    if (lines.write_hint) hint.set(lines.hint);
  }
  // end example
  static_cast<void>(word);
}

[[maybe_unused]] void update_events_example(UpdateEvents& events,
                                            const std::optional<Json>& manifest,
                                            const std::function<void(const UpdateMessage&)>& handle) {
  // example: ui/runctl/update_events.h
  events.put(UpdateChecked{manifest});   // a worker thread
  // The update pump, on the UI thread:
  while (std::optional<UpdateMessage> message = events.take()) handle(*message);
  // end example
}

[[maybe_unused]] void update_jobs_example(Scheduler& scheduler, UpdateWindow& window,
                                          const std::shared_ptr<UpdateService>& service,
                                          UpdateState& update_state, const Clock& clock,
                                          const std::string& target) {
  // example: ui/runctl/update_jobs.h
  UpdateJobs jobs({scheduler, window, service}, update_state, clock, build::VERSION, target);
  // `jobs` is the `gate` of the window's RunControl: every run start asks the jobs
  jobs.begin_pump();                                 // the first pass 200 ms from now
  scheduler.after(1500, [&] { jobs.check_for_updates(); });
  // ... Tk's main loop; then the jobs' end joins an install still writing files
  // end example
}

[[maybe_unused]] void window_close_example(RunControl& control, ClickSession& session,
                                           Scheduler& scheduler, RunVariables& variables,
                                           SettingsSaver& saver, CloseServices& services) {
  // example: ui/runctl/window_close.h
  WindowClose closer({control, session, scheduler, variables, saver, services});
  closer.close();   // the root window's WM_DELETE_WINDOW protocol command
  // end example
}

// clang-format on
}  // namespace
}  // namespace varn::ui
