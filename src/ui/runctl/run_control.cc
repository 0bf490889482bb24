#include "ui/runctl/run_control.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "ui/runctl/number_forms.h"
#include "ui/runctl/run_records.h"

namespace varn::ui {

RunControl::RunControl(RunControlPorts ports, Clock clock, std::string version,
                       DiagnosticsLink diagnostics)
    : ports_(ports),
      clock_(std::move(clock)),
      version_(std::move(version)),
      diagnostics_(std::move(diagnostics)),
      poll_task_([this] { poll(); }) {}

void RunControl::begin_polling() { arm(kFirstPassDelayMs); }

void RunControl::arm(int delay_ms) { state.timer = ports_.scheduler.after(delay_ms, poll_task_); }

void RunControl::poll() {
  state.timer = 0;  // this pass's timer has fired
  try {
    if (!guarded_steps()) arm(ports_.session.poll_delay_ms());
  } catch (...) {
    // The error goes on to the callback-error chain; the loop must go on all the same.
    if (state.timer == 0) {
      try {
        if (ports_.view.root_exists()) arm(kIdlePassDelayMs);
      } catch (...) {
        // Nothing more can be done here; the first error is the one reported.
      }
    }
    throw;
  }
}

bool RunControl::guarded_steps() {
  try {
    return steps();
  } catch (const std::exception& error) {
    const std::string message = error.what();
    ports_.session.stop(message);
    stop();
    write(StatusText::kHint, kStoppedPrefix + message);
    return false;
  }
}

bool RunControl::steps() {
  ClickSession& session = ports_.session;
  if (const std::string_view block = ports_.gate.run_block_reason(); !block.empty()) {
    state.edges.ready = false;
    state.edges.previous_toggle = false;
    state.edges.previous_reopen = false;
    if (session.active || ports_.setup.countdown_armed()) {
      const std::string text(block);  // the gate's view may not outlive the stop
      session.stop(text);
      stop();
      write(StatusText::kHint, text);
    }
    arm(kIdlePassDelayMs);
    return true;
  }

  if (const double now = clock_(); now - state.capture_check_time >= kCaptureCheckInterval) {
    state.capture_check_time = now;
    ports_.setup.check_capture_window();
  }
  if (state.recording_shortcut) {
    arm(kIdlePassDelayMs);
    return true;
  }

  poll_hotkeys();
  const bool was_active = session.active;
  session.tick();
  flush_opening_timings();
  if (session.active && diagnostics_.sink) sample_diagnostics();
  const std::string_view phase = render_run_status(was_active);
  if (session.active && clock_() >= state.heartbeat_next) {
    Json details = Json::object();
    details["phase"] = std::string(phase);
    record_run("heartbeat", details);
    state.heartbeat_next = clock_() + kHeartbeatInterval;
  }
  return false;
}

void RunControl::sample_diagnostics() {
  const double now = clock_();
  if (now < state.diagnostic_next) return;
  RunSample sample = run_sample(ports_.session);
  const bool changed = !state.diagnostic_state || *state.diagnostic_state != sample;
  remote_diagnostic(changed ? "transition" : "heartbeat");
  state.diagnostic_state = std::move(sample);
  state.diagnostic_next = now + kDiagnosticSampleInterval;
}

void RunControl::stop() {
  ClickSession& session = ports_.session;
  session.stop();
  if (ports_.setup.countdown_armed()) ports_.setup.cancel_countdown();
  line_.clear();
  line_ += session.reason;
  line_ += " Clicks sent: ";
  append_int(line_, session.count);
  line_ += ".";
  write(StatusText::kHint, line_);
  line_.clear();
  append_int(line_, session.count);
  line_ += " clicks sent | STOPPED";
  write(StatusText::kMetric, line_);
  write(StatusText::kBreakProgress, kStoppedProgressText);
}

bool RunControl::game_focused() {
  const std::optional<Target>& target = ports_.setup.target();
  if (!target) return false;
  const std::optional<WindowIdentity> front = ports_.desktop.foreground();
  return front && *front == target->identity();
}

void RunControl::poll_hotkeys() {
  const HeldShortcuts held = read_held_shortcuts(ports_.desktop, state.shortcuts);
  RunFacts facts;
  if (held.any()) {  // with nothing held no action can follow: the rest is not asked
    const ClickSession& session = ports_.session;
    facts = {session.active, session.chat_mode, session.pickup_mode, ports_.setup.countdown_armed(),
             ports_.setup.target().has_value()};
  }
  const ShortcutDecision decision = decide_shortcuts(held, state.edges, facts);
  switch (decision.action) {
    case ShortcutAction::kNone:
      break;
    case ShortcutAction::kStop:
      stop();
      break;
    case ShortcutAction::kStart:
      ports_.setup.start();
      break;
    case ShortcutAction::kArmLoop:
    case ShortcutAction::kArmReopen:
      if (!game_focused()) {
        write(StatusText::kHint, focus_refusal(decision.action));
        return;
      }
      if (decision.action == ShortcutAction::kArmLoop) {
        ports_.setup.arm(SetupAction::kLoopStart, kLoopCountdownSeconds);
      } else {
        ports_.setup.arm(SetupAction::kReopen, 0);
      }
      break;
    case ShortcutAction::kStartPickup:
      ports_.modes.start_pickup();
      break;
    case ShortcutAction::kStartChat:
      ports_.modes.start_chat();
      break;
  }
  if (decision.hint) write(StatusText::kHint, decision.hint);
}

std::string_view RunControl::render_run_status(bool was_active) {
  const std::string_view word =
      render_status(ports_.session, was_active, state.status_throttle, render_);
  if (render_.rendered) {
    write(StatusText::kMetric, render_.metric);
    write(StatusText::kBreakProgress, render_.progress);
    if (render_.write_hint) write(StatusText::kHint, render_.hint);
  }
  return word;
}

void RunControl::start_heartbeat() { state.heartbeat_next = clock_() + kHeartbeatInterval; }

std::optional<Json> RunControl::record_run(std::string_view event, const Json& details) {
  if (const std::optional<DiagnosticOfRecord> diagnostic = diagnostic_of_record(event)) {
    std::string reason;
    if (details.is_object()) {
      if (const auto it = details.find("reason"); it != details.end() && it->is_string()) {
        reason = it->get<std::string>();
      }
    }
    remote_diagnostic(diagnostic->event, diagnostic->action, reason);
  }
  try {
    Json fields = record_fields(ports_.session, version_);
    if (details.is_object()) {
      for (const auto& [key, value] : details.items()) fields[key] = value;
    }
    return ports_.journal.record(event, fields);
  } catch (...) {
    // Monitoring never stops the program: the run and the window go on unchanged.
    try {
      write(StatusText::kLastStopHint, kDiagnosticsNotSavedText);
    } catch (...) {
    }
    return std::nullopt;
  }
}

void RunControl::record_session_stop(const std::string& reason) {
  flush_opening_timings(true);
  const ClickSession& session = ports_.session;
  Json details = Json::object();
  details["reason"] = reason;
  details["restock_ms"] = marks_object(session.restock_timings());
  details["reopen_ms"] = marks_object(session.reopen_timings());
  const std::optional<Json> record = record_run("stop", details);
  if (record && !record->empty()) write(StatusText::kLastStopHint, last_stop_text(record));
}

void RunControl::flush_opening_timings(bool final) {
  AutoName* name = ports_.session.auto_name.get();
  if (!name) return;
  const bool unfinished = final && !name->marks.empty();
  if (name->reports.empty() && !unfinished) return;
  std::vector<Json> reports;
  while (!name->reports.empty()) {
    reports.push_back(name->reports.front());
    name->reports.pop_front();
  }
  if (unfinished) reports.push_back(name->timing());
  for (const Json& report : reports) {
    remote_diagnostic("opening_timing", "none", {}, &report);
    Json details = Json::object();
    details["opening"] = report;
    record_run("opening_timing", details);
  }
}

void RunControl::copy_run_diagnostics() {
  std::vector<Json> records = ports_.journal.recent();
  if (records.size() > kCopiedRecords) {
    records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kCopiedRecords));
  }
  ports_.view.set_clipboard(run_diagnostics_text(version_, records));
  write(StatusText::kHint, kDiagnosticsCopiedText);
}

void RunControl::remote_diagnostic(std::string_view event, std::string_view action,
                                   std::string_view reason, const Json* opening) noexcept {
  if (!diagnostics_.sink) return;
  try {
    const ClickSession& session = ports_.session;
    SetupServices& setup = ports_.setup;
    RunVariables& variables = ports_.variables;
    RunEventFacts facts;
    facts.event = std::string(event);
    facts.action = std::string(action);
    facts.indicators = setup.capture_indicators();
    facts.confirm_enter = variables.flag(OptionSwitch::kConfirmEnter);
    if (const std::optional<Target>& target = setup.target()) {
      facts.captured_game = rect_size(target->rect());
      try {
        facts.game = live_game_size(ports_.desktop.rect(target->identity().handle));
      } catch (...) {
        facts.game = Json::array();
      }
      try {
        const std::optional<WindowIdentity> front = ports_.desktop.foreground();
        facts.focused = front && *front == target->identity();
      } catch (...) {
        facts.focused = false;
      }
    }
    facts.id = diagnostics_.new_id();
    facts.client_time = std::chrono::duration_cast<std::chrono::seconds>(
                            diagnostics_.wall_clock().time_since_epoch())
                            .count();
    facts.code = diagnostics_.code(reason);
    facts.screen = ports_.view.screen_size();
    facts.tk_scaling = ports_.view.scaling();
    facts.capture_layout_valid = setup.capture_window_valid();
    facts.auto_name = variables.flag(OptionSwitch::kAutoName);
    facts.auto_retry = variables.flag(OptionSwitch::kAutoRetry);
    facts.until_success = variables.flag(OptionSwitch::kUntilSuccess);
    facts.opening = opening;
    const Json built = run_event(facts, session);
    if (diagnostics_.health) diagnostics_.health->bind(built, diagnostics_.installation_id);
    diagnostics_.sink->submit_for(built);
  } catch (...) {
    // The event is lost; nothing is shown, logged or retried.
  }
}

}  // namespace varn::ui
