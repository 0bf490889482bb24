// Run control on the simulated game: the world with the game window in front, the fake clock
// driven by a manual scheduler, a real Desktop and ClickSession, a run journal in a temporary
// folder, the fakes of every other port, and the RunControl itself with the session's stop
// callback wired as the window wires it.
//
//   RunControlRig rig;
//   rig.open();                                  // the first pass is 15 ms away
//   rig.hold({kAlt, 'B'}); rig.advance_ms(15);  // the pickup shortcut
//   EXPECT_TRUE(rig.session.pickup_mode);
//   EXPECT_EQ(rig.record_events(), (std::vector<std::string>{"pickup_start"}));
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/json.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "session/click_session.h"
#include "settings/run_journal.h"
#include "support/fake_clock.h"
#include "support/session/sim_game.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/clocked_scheduler.h"
#include "support/ui/runctl/fake_ports.h"
#include "ui/runctl/run_control.h"

namespace varn::testing {

inline constexpr int kCtrl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kShift = 16;

class RunControlRig {
 public:
  static constexpr const char* kTime = "2024-05-01 14:03:22+0200";
  static constexpr const char* kVersion = "1.19.22";
  static constexpr const char* kInstallation = "0123456789abcdef0123456789abcdef";
  // client_time of every event: 2024-05-01 12:03:22.75 UTC.
  static constexpr std::int64_t kUnixTime = 1714565002;

  RunControlRig();
  RunControlRig(const RunControlRig&) = delete;
  RunControlRig& operator=(const RunControlRig&) = delete;

  // Arms the first pass, as the window's construction does.
  void open() { control.begin_polling(); }
  // Moves time on by `ms`, running every pass that falls due.
  void advance_ms(std::int64_t ms) { scheduler.advance(ms); }
  // The player's keys (virtual-key codes).
  void hold(std::initializer_list<int> keys);
  void release(std::initializer_list<int> keys);
  void release_all();

  // The pickup start as the window makes it: the target from the window in front, the session's
  // pickup run at `rate`, the heartbeat clock, the "pickup_start" record and the status line. A
  // refusal goes to the status line.
  void start_pickup(double rate = 6.0);
  // The captured permit is the game's.
  void capture_permit() { setup.captured = game.target(); }

  // The journal's records, oldest first, and their "event" names.
  std::vector<Json> records() const { return journal.recent(); }
  std::vector<std::string> record_events() const;

  sim::World world;
  FakeClock clock;
  SimGame game;
  ExitHooks exit_hooks;
  Desktop desktop;
  ClickSession session;
  TempDir folder;
  RunJournal journal;
  ClockedScheduler scheduler;
  FakeVariables variables;
  FakeView view;
  FakeSetup setup;
  FakeGate gate;
  FakeModes modes;
  FakeDiagnostics diagnostics;
  FakeHealth health;
  int ids = 0;
  ui::RunControl control;
};

// The diagnostics link of the rig: the sink and monitor fakes, numbered ids, the fixed wall time.
ui::DiagnosticsLink fake_diagnostics_link(FakeDiagnostics& sink, FakeHealth* health, int& ids);

}  // namespace varn::testing
