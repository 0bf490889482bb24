#include "support/ui/setup/setup_rig.h"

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
  return out << "; loop " << s.loop_config.dump() << "; valid " << s.capture_window_valid
             << "; checked " << s.capture_check_time;
}

}  // namespace varn::ui

namespace varn::test {

std::ostream& operator<<(std::ostream& out, const SetupRig::Snapshot& s) {
  return out << s.state << "; hint \"" << s.hint << "\"; dialog_hint \"" << s.dialog_hint
             << "\"; retry_hint \"" << s.retry_hint << "\"";
}

SetupRig::SetupRig(sim::World& world_in, testing::FakeClock& clock_in)
    : world(world_in),
      clock(clock_in),
      desktop(world.loader(), exit_hooks),
      session(desktop, clock.as_clock()),
      shop_dialog([](const ScreenFrame& frame) { return detect_shop_dialog(frame); }),
      flows({.desktop = desktop,
             .session = session,
             .scheduler = timers,
             .clock = clock.as_clock(),
             .variables = {.hint = hint,
                           .dialog_hint = dialog_hint,
                           .retry_hint = retry_hint,
                           .confirm_enter = confirm_enter,
                           .switches = {vary_enabled, until_success, auto_enabled, break_enabled,
                                        slow_enabled}},
             .inputs = inputs,
             .indicators = indicators,
             .stop_run =
                 [this] {
                   ++stops;
                   session.stop();
                   hint.set(session.reason + " Clicks sent: " + std::to_string(session.count) +
                            ".");
                 },
             .recognisers = {.shop_dialog =
                                 [this](const ScreenFrame& frame) { return shop_dialog(frame); }},
             .dialog_settings_path = dir / "Varnlo Dialogs.json"}) {}

SetupRig::Snapshot SetupRig::snapshot() const {
  return {flows.state, hint.value, dialog_hint.value, retry_hint.value};
}

}  // namespace varn::test
