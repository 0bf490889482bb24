#include "support/ui/runctl/run_control_rig.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "core/error.h"

namespace varn::testing {

ui::DiagnosticsLink fake_diagnostics_link(FakeDiagnostics& sink, FakeHealth* health, int& ids) {
  ui::DiagnosticsLink link;
  link.sink = &sink;
  link.health = health;
  link.installation_id = RunControlRig::kInstallation;
  link.code = fake_code;
  link.new_id = [&ids] {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", ++ids);
    return std::string(id);
  };
  link.wall_clock = [] {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(RunControlRig::kUnixTime * 1000 + 750));
  };
  return link;
}

RunControlRig::RunControlRig()
    : game(world, clock),
      desktop(world.loader(), exit_hooks),
      session(desktop, clock.as_clock()),
      journal(folder.path() / "Varnlo Run Log.jsonl", [] { return std::string(kTime); }),
      scheduler(clock),
      control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
              clock.as_clock(), kVersion, fake_diagnostics_link(diagnostics, &health, ids)) {
  session.on_stop = [this](const std::string& reason) { control.record_session_stop(reason); };
  scheduler.before_task = [this] { game.update(); };
  world.clear_input_log();
}

void RunControlRig::hold(std::initializer_list<int> keys) {
  for (int key : keys) world.set_key(key, true);
}

void RunControlRig::release(std::initializer_list<int> keys) {
  for (int key : keys) world.set_key(key, false);
}

void RunControlRig::release_all() {
  for (int key = 1; key < 256; ++key) {
    if (world.key_down(key)) world.set_key(key, false);
  }
}

void RunControlRig::start_pickup(double rate) {
  try {
    const std::optional<WindowIdentity> front = desktop.foreground();
    if (!front) throw ValueError("Focus MapleStory before starting pickup.");
    const WindowRect rect = desktop.rect(front->handle);
    const Point centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    session.start_pickup(Target(*front, centre, rect), rate);
  } catch (const Error& refusal) {
    variables.set_text(ui::StatusText::kHint, refusal.what());
    return;
  }
  control.start_heartbeat();
  control.record_run("pickup_start");
  variables.set_text(ui::StatusText::kHint, session.reason);
}

std::vector<std::string> RunControlRig::record_events() const {
  std::vector<std::string> out;
  for (const Json& record : records()) out.push_back(record.at("event").get<std::string>());
  return out;
}

}  // namespace varn::testing
