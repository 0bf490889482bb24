#include "support/ui/setup/setup_rig.h"

#include <stdexcept>
#include <utility>

namespace varn::ui {
namespace {

void print_point(std::ostream& out, const std::optional<Point>& p) {
  if (p) {
    out << "(" << p->x << ", " << p->y << ")";
  } else {
    out << "-";
  }
}

void print_rect(std::ostream& out, const WindowRect& r) {
  out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "]";
}

void print_cal(std::ostream& out, const char* name, const DialogCalibration& cal,
               const std::optional<CalibrationBinding>& binding) {
  out << name << "{header ";
  print_point(out, cal.header);
  out << ", sample " << cal.sample.size() << " colours, field ";
  print_point(out, cal.field);
  out << ", ok ";
  print_point(out, cal.ok);
  out << "} bound to ";
  if (binding) {
    out << binding->identity.handle << "/" << binding->identity.pid << " ";
    print_rect(out, binding->rect);
  } else {
    out << "none";
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const SetupState& s) {
  out << "target ";
  if (s.target) {
    out << s.target->identity().handle << "/" << s.target->identity().pid << " at ";
    print_point(out, s.target->point());
    out << " in ";
    print_rect(out, s.target->rect());
  } else {
    out << "none";
  }
  out << "; ";
  print_cal(out, "name", s.dialog_cal, s.dialog_target);
  out << "; ";
  print_cal(out, "retry", s.retry_cal, s.retry_target);
  return out << "; loop " << s.loop_config.dump() << "; valid " << s.capture_window_valid;
}

}  // namespace varn::ui

namespace varn::test {

std::ostream& operator<<(std::ostream& out, const SetupRig::Snapshot& s) {
  return out << s.state << "; hint \"" << s.hint << "\"; dialog_hint \"" << s.dialog_hint
             << "\"; retry_hint \"" << s.retry_hint << "\"";
}

SetupRig::SetupRig(sim::World& world_in, testing::FakeClock& clock_in,
                   ui::SettingsSizeLimits limits)
    : world(world_in),
      clock(clock_in),
      desktop(world.loader(), exit_hooks),
      session(desktop, clock.as_clock()),
      shop_dialog([](const ScreenFrame& frame) { return detect_shop_dialog(frame); }),
      owner_store([](const ScreenFrame& frame) { return detect_owner_store(frame); }),
      sale_dialog([](const ScreenFrame& frame) { return detect_sale_dialog(frame); }),
      journal(dir / "Varnlo Run Log.jsonl", [] { return std::string("2026-12-27 01:00:00+0000"); }),
      flows({.desktop = desktop,
             .session = session,
             .scheduler = timers,
             .clock = clock.as_clock(),
             .variables = {.hint = hint,
                           .dialog_hint = dialog_hint,
                           .retry_hint = retry_hint,
                           .confirm_enter = confirm_enter,
                           .switches = {vary_enabled, until_success, auto_enabled, break_enabled,
                                        slow_enabled},
                           .rate = rate,
                           .seconds = seconds,
                           .store_name = store_name,
                           .retry_enabled = retry_enabled,
                           .loop_hint = loop_hint,
                           .loop_quantity = loop_quantity,
                           .loop_price = loop_price,
                           .loop_confirm = loop_confirm},
             .inputs = inputs,
             .indicators = indicators,
             .stop_run =
                 [this] {
                   ++stops;
                   run.calls.push_back("stop");
                   session.stop();
                   flows.cancel_countdown();
                   hint.set(session.reason + " Clicks sent: " + std::to_string(session.count) +
                            ".");
                   if (run.stop_fails) throw std::runtime_error("the stop failed");
                 },
             .run = {.run_block_reason =
                         [this] {
                           run.calls.push_back("run_block");
                           return run.block_reason;
                         },
                     .updating = [this] { return run.updating; },
                     .read_break_settings =
                         [this] {
                           run.calls.push_back("breaks");
                           if (run.breaks_refusal) throw ValueError(*run.breaks_refusal);
                           return run.breaks;
                         },
                     .save_settings = [this] { run.calls.push_back("save"); },
                     .remote_diagnostic =
                         [this](std::string_view event, std::string_view action,
                                std::string_view reason) {
                           run.calls.push_back("diagnostic:" + std::string(event));
                           run.diagnostics.push_back(
                               {std::string(event), std::string(action), std::string(reason)});
                         },
                     .record_run =
                         [this](std::string_view event, const Json& details) {
                           run.calls.push_back("record:" + std::string(event));
                           journal.record(event, details);
                         },
                     .start_heartbeat = [this] { run.calls.push_back("heartbeat"); },
                     .start_shortcut_label = [this] { return run.start_label; },
                     .stop_keys = [this] { return run.stop_keys; }},
             .recognisers = {
                 .shop_dialog = [this](const ScreenFrame& frame) { return shop_dialog(frame); },
                 .owner_store = [this](const ScreenFrame& frame) { return owner_store(frame); },
                 .sale_dialog = [this](const ScreenFrame& frame) { return sale_dialog(frame); }},
             .dialog_settings_path = dir / "Varnlo Dialogs.json",
             .loop_settings_path = dir / "Varnlo Loop.json",
             .size_limits = limits}) {
  session.on_stop = [this](const std::string& reason) {
    journal.record("stop", {{"reason", reason}});
  };
}

SetupRig::Snapshot SetupRig::snapshot() const {
  return {flows.state, hint.value, dialog_hint.value, retry_hint.value};
}

}  // namespace varn::test
