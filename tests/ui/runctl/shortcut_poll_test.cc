#include "ui/runctl/shortcut_poll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/runctl/run_control_rig.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::kAlt;
using ::varn::testing::kCtrl;
using ::varn::testing::kShift;
using ::varn::testing::RunControlRig;
using Arm = ::varn::testing::FakeSetup::Arm;
using A = ShortcutAction;

struct DecisionCase {
  const char* name;
  ShortcutEdges edges;  // before the pass
  HeldShortcuts held;
  RunFacts facts;
  ShortcutDecision decision;
  bool ready_after;
};

constexpr ShortcutEdges kReady{.ready = true};
constexpr RunFacts kIdle{.has_target = true};
constexpr RunFacts kRunning{.active = true, .has_target = true};
constexpr RunFacts kCountdown{.countdown = true, .has_target = true};
constexpr RunFacts kNoTarget{};
constexpr RunFacts kChatRun{.active = true, .chat_mode = true};
constexpr RunFacts kPickupRun{.active = true, .pickup_mode = true};

const DecisionCase kDecisions[] = {
    {"HeldAtStartUpIsInert", {}, {.toggle = true}, kIdle, {}, false},
    {"EmergencyActsBeforeReady", {}, {.emergency = true}, kRunning, {A::kStop}, false},
    {"AllReleasedMakesReadyWithoutActing", {}, {}, kIdle, {}, true},
    {"EmergencyWinsOverToggle",
     kReady,
     {.toggle = true, .emergency = true},
     kRunning,
     {A::kStop},
     true},
    {"ToggleStarts", kReady, {.toggle = true}, kIdle, {A::kStart}, true},
    {"ToggleStopsARun", kReady, {.toggle = true}, kRunning, {A::kStop}, true},
    {"ToggleCancelsACountdown", kReady, {.toggle = true}, kCountdown, {A::kStop}, true},
    {"HoldingTheToggleActsOnce",
     {.ready = true, .previous_toggle = true},
     {.toggle = true},
     kIdle,
     {},
     true},
    {"TwoActionShortcutsStopAndDisarm",
     kReady,
     {.toggle = true, .loop = true},
     kRunning,
     {A::kStop, kReleaseShortcutsText},
     false},
    {"ChatStopsChat", kReady, {.chat = true}, kChatRun, {A::kStop}, true},
    {"ChatRefusedDuringPickup",
     kReady,
     {.chat = true},
     kPickupRun,
     {A::kNone, kChatBusyText},
     true},
    {"ChatRefusedDuringCountdown",
     kReady,
     {.chat = true},
     kCountdown,
     {A::kNone, kChatBusyText},
     true},
    {"ChatStarts", kReady, {.chat = true}, kNoTarget, {A::kStartChat}, true},
    {"HeldChatActsOnce",
     {.ready = true, .previous_chat = true},
     {.chat = true},
     kNoTarget,
     {},
     true},
    {"LoopStopsAnyRun", kReady, {.loop = true}, kPickupRun, {A::kStop}, true},
    {"LoopCancelsACountdown", kReady, {.loop = true}, kCountdown, {A::kStop}, true},
    {"LoopNeedsThePermit", kReady, {.loop = true}, kNoTarget, {A::kNone, kLoopNoTargetText}, true},
    {"LoopArms", kReady, {.loop = true}, kIdle, {A::kArmLoop}, true},
    {"PickupStopsPickup", kReady, {.pickup = true}, kPickupRun, {A::kStop}, true},
    {"PickupRefusedDuringAPermitRun",
     kReady,
     {.pickup = true},
     kRunning,
     {A::kNone, kPickupBusyText},
     true},
    {"PickupStarts", kReady, {.pickup = true}, kNoTarget, {A::kStartPickup}, true},
    {"ReopenRefusedDuringARun",
     kReady,
     {.reopen = true},
     kRunning,
     {A::kNone, kReopenBusyText},
     true},
    {"ReopenRefusedDuringACountdown",
     kReady,
     {.reopen = true},
     kCountdown,
     {A::kNone, kReopenBusyText},
     true},
    {"ReopenNeedsThePermit",
     kReady,
     {.reopen = true},
     kNoTarget,
     {A::kNone, kReopenNoTargetText},
     true},
    {"ReopenArms", kReady, {.reopen = true}, kIdle, {A::kArmReopen}, true},
    {"HeldReopenActsOnce",
     {.ready = true, .previous_reopen = true},
     {.reopen = true},
     kIdle,
     {},
     true},
};

class ShortcutDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ShortcutDecisionTest, DecidesOneAction) {
  const DecisionCase& c = GetParam();
  ShortcutEdges edges = c.edges;
  const ShortcutDecision d = decide_shortcuts(c.held, edges, c.facts);
  EXPECT_EQ(d.action, c.decision.action);
  EXPECT_STREQ(d.hint ? d.hint : "", c.decision.hint ? c.decision.hint : "");
  EXPECT_EQ(edges.ready, c.ready_after);
  // Every pass remembers what it saw, whatever it decided.
  EXPECT_EQ(edges.previous_toggle, c.held.toggle);
  EXPECT_EQ(edges.previous_reopen, c.held.reopen);
  EXPECT_EQ(edges.previous_pickup, c.held.pickup);
  EXPECT_EQ(edges.previous_loop, c.held.loop);
  EXPECT_EQ(edges.previous_chat, c.held.chat);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortcutDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// The toggle's press is used up while the emergency stop is held: releasing the emergency stop
// with the toggle still down starts nothing.
TEST(ShortcutDecisionTest, ToggleHeldThroughAnEmergencyStopStartsNothing) {
  ShortcutEdges edges = kReady;
  EXPECT_EQ(decide_shortcuts({.toggle = true, .emergency = true}, edges, kRunning).action,
            A::kStop);
  EXPECT_EQ(decide_shortcuts({.toggle = true}, edges, kIdle).action, A::kNone);
  EXPECT_EQ(decide_shortcuts({}, edges, kIdle).action, A::kNone);
  EXPECT_EQ(decide_shortcuts({.toggle = true}, edges, kIdle).action, A::kStart);
}

// After two held shortcuts only the emergency stop acts until all six were released once.
TEST(ShortcutDecisionTest, AfterTwoHeldNothingButTheEmergencyStopActsUntilAllAreReleased) {
  ShortcutEdges edges = kReady;
  decide_shortcuts({.pickup = true, .chat = true}, edges, kIdle);
  EXPECT_EQ(decide_shortcuts({.chat = true}, edges, kIdle).action, A::kNone);
  EXPECT_EQ(decide_shortcuts({.emergency = true, .chat = true}, edges, kIdle).action, A::kStop);
  EXPECT_EQ(decide_shortcuts({}, edges, kIdle).action, A::kNone);  // released: ready again
  EXPECT_EQ(decide_shortcuts({.chat = true}, edges, kIdle).action, A::kStartChat);
}

// The same rules through the desktop's key state and the window's actions.
class ShortcutPollTest : public ::testing::Test {
 protected:
  ShortcutPollTest() {
    rig.open();
    rig.advance_ms(15);  // a first pass with nothing held: ready
  }
  void pass(std::initializer_list<int> keys) {
    rig.release_all();
    rig.hold(keys);
    rig.advance_ms(15);
  }
  RunControlRig rig;
};

TEST(ShortcutStartUpTest, HeldWhileTheWindowOpensOnlyTheEmergencyStopActs) {
  RunControlRig rig;
  rig.capture_permit();
  rig.hold({kCtrl, kAlt, 'S'});
  rig.open();
  rig.advance_ms(300);
  EXPECT_EQ(rig.setup.starts, 0);
  rig.hold({'X'});  // Ctrl+Alt+X with Ctrl+Alt+S
  rig.advance_ms(15);
  EXPECT_EQ(rig.variables.hint(), "Stopped by user. Clicks sent: 0.");
  rig.release({'X', 'S'});
  rig.advance_ms(15);  // every shortcut released: ready from the next pass
  rig.hold({'S'});
  rig.advance_ms(15);
  EXPECT_EQ(rig.setup.starts, 1);
}

TEST_F(ShortcutPollTest, TheToggleToleratesAnExtraModifierTheOthersDoNot) {
  rig.capture_permit();
  pass({kCtrl, kAlt, kShift, 'S'});
  EXPECT_EQ(rig.setup.starts, 1);
  pass({});
  pass({kCtrl, kAlt, kShift, 'R'});
  pass({kCtrl, kAlt, kShift, 'L'});
  pass({kAlt, kShift, 'B'});
  EXPECT_TRUE(rig.setup.arms.empty());
  EXPECT_EQ(rig.modes.pickup_starts, 0);
  pass({kAlt, 'B'});
  EXPECT_EQ(rig.modes.pickup_starts, 1);
}

TEST_F(ShortcutPollTest, LoopArmsItsCountdownAndReopenRunsAtOnce) {
  rig.capture_permit();
  pass({kCtrl, kAlt, 'L'});
  pass({});
  pass({kCtrl, kAlt, 'R'});
  EXPECT_THAT(rig.setup.arms, ElementsAre(Arm{"loop_start", 5}, Arm{"reopen", 0}));
}

TEST_F(ShortcutPollTest, LoopAndReopenRefuseWhileTheCapturedGameIsNotInFront) {
  rig.capture_permit();
  rig.world.set_foreground(
      rig.world.create_window({.pid = 777, .title = u"Notepad", .rect = {0, 0, 300, 200}}));
  pass({kCtrl, kAlt, 'L'});
  EXPECT_EQ(rig.variables.hint(), kLoopUnfocusedText);
  pass({kCtrl, kAlt, 'R'});
  EXPECT_EQ(rig.variables.hint(), kReopenUnfocusedText);
  EXPECT_TRUE(rig.setup.arms.empty());
}

TEST_F(ShortcutPollTest, ShortcutsThatAreNoneNeverActOrCountAsHeld) {
  rig.control.state.shortcuts.pickup = parse_hotkey("Ctrl+Alt+B");
  pass({kCtrl, kAlt, 'B', 'S'});  // the toggle and the pickup shortcut: two held
  EXPECT_EQ(rig.variables.hint(), kReleaseShortcutsText);
  pass({});
  rig.control.state.shortcuts.pickup.reset();
  rig.control.state.shortcuts.chat.reset();
  pass({});
  pass({kCtrl, kAlt, 'B', 'S'});  // now the toggle alone
  EXPECT_EQ(rig.setup.starts, 1);
  EXPECT_EQ(rig.modes.pickup_starts, 0);
}

TEST_F(ShortcutPollTest, ChatShortcutStartsChatRepeat) {
  rig.control.state.shortcuts.chat = parse_hotkey("Ctrl+Shift+M");
  pass({kCtrl, kShift, 'M'});
  EXPECT_EQ(rig.modes.chat_starts, 1);
}

}  // namespace
}  // namespace varn::ui
