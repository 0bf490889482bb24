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
#include <ostream>
#include <string>

#include "core/error.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "recognition/shop_dialog.h"
#include "session/click_session.h"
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

// The window's first lines (before any capture).
inline constexpr const char* kInitialHint = "Stopped";
inline constexpr const char* kInitialDialogHint =
    "Not configured. Capture or auto-detect the store-name message.";
inline constexpr const char* kInitialRetryHint =
    "Not configured. Capture or auto-detect the failure message.";

class SetupRig {
 public:
  SetupRig(sim::World& world, testing::FakeClock& clock);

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
  RecordingInputs inputs;
  RecordingIndicators indicators;
  // Calls of the window's stop; each ends the session and writes the stop's hint as the window
  // does.
  int stops = 0;
  // The recogniser the flows call; the real one unless a test replaces it.
  std::function<ShopDialogMatch(const ScreenFrame&)> shop_dialog;
  testing::TempDir dir;
  ui::SetupFlows flows;
};

}  // namespace varn::test
