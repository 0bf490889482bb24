// The setup flows over the real Desktop on a simulated world, with in-memory variables, recording
// widgets, a manual scheduler and a temporary settings folder. The world and the clock belong to
// the test, so a DialogScene or the simulated game can be put in the world first.
//
//   sim::World world;
//   testing::FakeClock clock;
//   DialogScene scene(world);
//   SetupRig rig(world, clock);
//   rig.flows.state.target = scene.target();
//   rig.flows.capture_dialog("header");
//   EXPECT_EQ(rig.dialog_hint.value, "All captures ready. ...");
//
// What a refusal must leave alone, in one value: the setup state and the three lines.
//   const SetupRig::Snapshot before = rig.snapshot();
//   ... refused flow ...
//   EXPECT_EQ(rig.snapshot(), before);
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automations/sale_dialog.h"
#include "core/error.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "recognition/owner_store.h"
#include "recognition/shop_dialog.h"
#include "session/click_session.h"
#include "settings/break_config.h"
#include "settings/run_journal.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui/manual_scheduler.h"
#include "support/ui/memory_variable.h"
#include "support/ui/setup/recording_widgets.h"
#include "ui/setup/setup_flows.h"
#include "ui/setup/setup_state.h"

namespace varn::ui {
// Readable failures of state comparisons.
std::ostream& operator<<(std::ostream& out, const SetupState& state);
}  // namespace varn::ui

namespace varn::test {

// How `action` ended: "ValueError: <sentence>", "OsError: <sentence>" or "(none)". Other
// exceptions escape, so an error of the wrong kind fails the test.
inline std::string failure_text(const std::function<void()>& action) {
  try {
    action();
  } catch (const ValueError& e) {
    return std::string("ValueError: ") + e.what();
  } catch (const OsError& e) {
    return std::string("OsError: ") + e.what();
  }
  return "(none)";
}

// Run control as the flows reach it, recorded: every call in order, the diagnostic events, and
// answers a test sets (a run block, an update under way, the Pacing page's settings or refusal).
struct FakeRunControl {
  struct Diagnostic {
    std::string event;
    std::string action;
    std::string reason;
    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Diagnostic& d) {
      return out << d.event << "/" << d.action << "/\"" << d.reason << "\"";
    }
  };

  // "stop", "run_block", "breaks", "save", "heartbeat", "record:<event>", "diagnostic:<event>".
  std::vector<std::string> calls;
  std::vector<Diagnostic> diagnostics;
  std::string block_reason;
  bool updating = false;
  BreakConfig breaks{};
  std::optional<std::string> breaks_refusal;  // read_break_settings raises it
  bool stop_fails = false;                    // the window's stop raises after its work
  std::string start_label = "Ctrl+Alt+S";
  std::vector<int> stop_keys{17, 18, 88};
};

// The window's first lines (before any capture).
inline constexpr const char* kInitialHint = "Stopped";
inline constexpr const char* kInitialDialogHint =
    "Not configured. Capture or auto-detect the store-name message.";
inline constexpr const char* kInitialRetryHint =
    "Not configured. Capture or auto-detect the failure message.";
inline constexpr const char* kInitialLoopHint =
    "Loop is off. Configure captures before using Start with relisting loop.";

class SetupRig {
 public:
  // `limits`: the settings files' size caps, lowered by tests that reach them.
  SetupRig(sim::World& world, testing::FakeClock& clock, ui::SettingsSizeLimits limits = {});

  struct Snapshot {
    ui::SetupState state;
    std::string hint;
    std::string dialog_hint;
    std::string retry_hint;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Snapshot& s);
  };
  Snapshot snapshot() const;

  std::filesystem::path dialog_file() const { return dir / "Varnlo Dialogs.json"; }
  std::filesystem::path loop_file() const { return dir / "Varnlo Loop.json"; }
  // The journal's records, oldest first.
  std::vector<Json> records() const { return journal.recent(); }
  // Calls of run control made since the last take, which empties the list.
  std::vector<std::string> take_calls() { return std::exchange(run.calls, {}); }

  sim::World& world;
  testing::FakeClock& clock;
  ExitHooks exit_hooks;
  Desktop desktop;
  ClickSession session;
  ManualScheduler timers;
  MemoryVariable<std::string> hint{kInitialHint};
  MemoryVariable<std::string> dialog_hint{kInitialDialogHint};
  MemoryVariable<std::string> retry_hint{kInitialRetryHint};
  MemoryVariable<bool> confirm_enter{true};
  MemoryVariable<bool> vary_enabled{false};
  MemoryVariable<bool> until_success{false};
  MemoryVariable<bool> auto_enabled{false};
  MemoryVariable<bool> break_enabled{false};
  MemoryVariable<bool> slow_enabled{false};
  MemoryVariable<std::string> rate{"3"};
  MemoryVariable<std::string> seconds{"20"};
  MemoryVariable<std::string> store_name{"Varn Store"};
  MemoryVariable<bool> retry_enabled{false};
  MemoryVariable<std::string> loop_hint{kInitialLoopHint};
  MemoryVariable<std::string> loop_quantity{"1"};
  MemoryVariable<std::string> loop_price{""};
  MemoryVariable<bool> loop_confirm{true};
  RecordingInputs inputs;
  RecordingIndicators indicators;
  // Calls of the window's stop; each ends the session, cancels the countdown and writes the
  // stop's hint as the window does.
  int stops = 0;
  FakeRunControl run;
  // The recogniser the flows call; the real one unless a test replaces it.
  std::function<ShopDialogMatch(const ScreenFrame&)> shop_dialog;
  std::function<OwnerStoreMatch(const ScreenFrame&)> owner_store;
  std::function<SalePoints(const ScreenFrame&)> sale_dialog;
  testing::TempDir dir;
  // What record_run and the session's stop callback write: {"time", "event", details...}.
  RunJournal journal;
  ui::SetupFlows flows;
};

}  // namespace varn::test
