// Arming an action and its countdown: the steps each action goes through (seen in the calls they
// make and the refusals they can give, in their order), which refusals send which diagnostic
// event, the per-second hints, re-arming, the fast Close & reopen and the countdown's zero guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_clock.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::FakeRunControl;
using test::SetupRig;
using Calls = std::vector<std::string>;

constexpr const char* kLimits = "Use 1–20 double-click attempts per second.";
constexpr const char* kBreaks =
    "Use whole numbers for break counts/durations and numbers for speeds.";
constexpr const char* kNoPermit = "Capture the permit slot first. Start has not been armed.";
constexpr const char* kResized =
    "Game size changed. Capture the permit and dialogs at this size again.";
constexpr const char* kLoopReference =
    "Capture TO SELL with the same quantity and price before starting.";
constexpr const char* kNoNameCapture = "Store name: capture the dialog for this game window first.";
constexpr const char* kUpdating = "Finish updating and restart before starting.";
constexpr const char* kBlocked = "Install the required update on the Updates page and restart.";

// Everything every action needs is in place: permit, both dialogs, a ready relisting record, and
// automatic naming and popup handling on.
void make_ready(SetupRig& rig, const DialogScene& scene) {
  test::capture_dialogs(rig.flows.state, scene.target());
  rig.flows.state.loop_config = test::ready_loop_config(scene.rect(), "1", "250");
  rig.loop_price.value = "250";
  rig.auto_enabled.value = true;
  rig.retry_enabled.value = true;
}

class ArmingTest : public ::testing::Test {
 protected:
  ArmingTest() { make_ready(rig, scene); }

  std::size_t activations() const { return world.call_count("SetForegroundWindow"); }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
};

// The faults a validated step refuses, in the order arming tests them.
struct Fault {
  const char* name;
  const char* sentence;
  std::function<void(SetupRig&, DialogScene&)> apply;
};

const std::vector<Fault>& faults() {
  static const std::vector<Fault> table{
      {"limits", kLimits, [](SetupRig& rig, DialogScene&) { rig.rate.value = "0"; }},
      {"breaks", kBreaks, [](SetupRig& rig, DialogScene&) { rig.run.breaks_refusal = kBreaks; }},
      {"permit", kNoPermit, [](SetupRig& rig, DialogScene&) { rig.flows.state.target.reset(); }},
      {"follow", kResized, [](SetupRig&, DialogScene& scene) { scene.resize_by(10, 0); }},
      // The relisting check runs the handler checks before it compares the reference.
      {"builders", kNoNameCapture,
       [](SetupRig& rig, DialogScene&) { rig.flows.state.dialog_target.reset(); }},
      {"loop", kLoopReference, [](SetupRig& rig, DialogScene&) { rig.loop_quantity.value = "2"; }},
  };
  return table;
}

struct ArmRow {
  const char* action;
  Calls calls;  // run control's calls of an arming that passes
  const char* first_hint;
  std::vector<const char*> checks;  // the faults that refuse this action
  bool activates;
  const char* error_event;
};

const std::vector<ArmRow>& arm_rows() {
  const std::vector<const char*> capture_checks{"limits", "permit", "follow"};
  static const std::vector<ArmRow> rows{
      {"capture", {"stop"}, "5s: focus MapleStory and hover over the shop permit.", {}, false, ""},
      {"header",
       {"stop"},
       "5s: focus MapleStory and hover over the store-name dialog TITLE TEXT.",
       capture_checks,
       true,
       "capture_error"},
      {"field",
       {"stop"},
       "5s: focus MapleStory and hover over the empty store-name field.",
       capture_checks,
       true,
       "capture_error"},
      {"ok",
       {"stop"},
       "5s: focus MapleStory and hover over the orange OK button.",
       capture_checks,
       true,
       "capture_error"},
      {"retry_header",
       {"stop"},
       "5s: focus MapleStory and hover over the failure MESSAGE TEXT.",
       capture_checks,
       true,
       "capture_error"},
      {"retry_ok",
       {"stop"},
       "5s: focus MapleStory and hover over the failure popup OK button.",
       capture_checks,
       true,
       "capture_error"},
      {"detect",
       {"stop"},
       "5s: keep the shop dialog visible and focus MapleStory. No hovering needed.",
       capture_checks,
       true,
       "capture_error"},
      {"loop_item", {"stop"}, "5s: focus MapleStory.", capture_checks, true, "capture_error"},
      {"loop_sale", {"stop"}, "5s: focus MapleStory.", capture_checks, true, "capture_error"},
      {"test",
       {"stop", "run_block", "save"},
       "5s: focus MapleStory.",
       capture_checks,
       true,
       "start_error"},
      {"start",
       {"stop", "run_block", "breaks", "save"},
       "5s: focus MapleStory.",
       {"limits", "breaks", "permit", "follow", "builders"},
       true,
       "start_error"},
      {"loop_start",
       {"stop", "run_block", "save"},
       "5s: focus MapleStory.",
       {"limits", "permit", "follow", "loop", "builders"},
       true,
       "start_error"},
      // The game is in front already, so it is not activated again.
      {"reopen",
       {"stop", "run_block", "breaks", "save"},
       "5s: focus MapleStory.",
       {"limits", "breaks", "permit", "follow", "builders"},
       false,
       "start_error"},
  };
  return rows;
}

TEST_F(ArmingTest, EachActionMakesItsStepsCallsAndCountsDownFromFive) {
  for (const ArmRow& row : arm_rows()) {
    SCOPED_TRACE(row.action);
    const std::size_t before = activations();
    rig.run.calls.clear();
    rig.rate.reads = rig.loop_quantity.reads = rig.store_name.reads = 0;
    rig.flows.arm(row.action);
    EXPECT_EQ(rig.take_calls(), row.calls);
    // The checks that read the window's fields: the limits, the relisting check, the name
    // handler.
    const auto checks = [&row](std::string_view step) {
      return std::find(row.checks.begin(), row.checks.end(), step) != row.checks.end();
    };
    EXPECT_EQ(rig.rate.reads > 0, checks("limits"));
    EXPECT_EQ(rig.loop_quantity.reads > 0, checks("loop"));
    EXPECT_EQ(rig.store_name.reads > 0, checks("builders"));
    EXPECT_EQ(rig.hint.value, row.first_hint);
    EXPECT_EQ(activations() - before, row.activates ? 1u : 0u);
    EXPECT_TRUE(rig.flows.countdown_armed());
    EXPECT_EQ(rig.timers.pending(), 1u);
    EXPECT_TRUE(rig.run.diagnostics.empty());
  }
}

// Faults from the k-th on are applied together: each action refuses with the first of them that
// it checks, in its steps' order, or arms when it checks none of them.
TEST_F(ArmingTest, EachValidatedStepRefusesInItsOrderWithOneDiagnosticEvent) {
  const std::vector<Fault>& all = faults();
  for (const ArmRow& row : arm_rows()) {
    for (std::size_t k = 0; k < all.size(); ++k) {
      SCOPED_TRACE(std::string(row.action) + " from fault " + all[k].name);
      sim::World w;
      testing::FakeClock c;
      DialogScene sc(w);
      SetupRig r(w, c);
      make_ready(r, sc);
      for (std::size_t j = k; j < all.size(); ++j) all[j].apply(r, sc);
      const char* expected = nullptr;
      for (std::size_t j = k; j < all.size() && !expected; ++j) {
        for (const char* check : row.checks) {
          if (std::string(check) == all[j].name) expected = all[j].sentence;
        }
      }
      r.run.calls.clear();
      r.flows.arm(row.action);
      if (!expected) {
        EXPECT_TRUE(r.flows.countdown_armed());
        EXPECT_TRUE(r.run.diagnostics.empty());
        continue;
      }
      EXPECT_EQ(r.hint.value, expected);
      EXPECT_FALSE(r.flows.countdown_armed());
      EXPECT_EQ(r.timers.pending(), 0u);
      EXPECT_EQ(r.run.diagnostics,
                (std::vector<FakeRunControl::Diagnostic>{{row.error_event, row.action, expected}}));
      const Calls calls = r.take_calls();
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "save"), 0);
    }
  }
}

TEST_F(ArmingTest, RunBlockUpdateAndFastReopenRefusalsSendNoEvent) {
  struct Case {
    const char* action;
    int seconds;
    std::function<void()> set_up;
    const char* hint;  // nullptr: armed
  };
  const std::vector<Case> cases{
      {"start", 5, [&] { rig.run.block_reason = kBlocked; }, kBlocked},
      {"reopen", 5, [&] { rig.run.block_reason = kBlocked; }, kBlocked},
      {"header", 5, [&] { rig.run.block_reason = kBlocked; }, nullptr},
      {"capture", 5, [&] { rig.run.block_reason = kBlocked; }, nullptr},
      // The run block is tested before the update state.
      {"test", 5,
       [&] {
         rig.run.block_reason = kBlocked;
         rig.run.updating = true;
       },
       kBlocked},
      {"loop_start", 5, [&] { rig.run.updating = true; }, kUpdating},
      {"capture", 5, [&] { rig.run.updating = true; }, kUpdating},
      {"detect", 5, [&] { rig.run.updating = true; }, kUpdating},
      {"reopen", 0, [&] { rig.flows.state.target.reset(); },
       "Focus the captured game before using fast Close & reopen."},
      {"reopen", 0, [&] { world.set_foreground({}); },
       "Focus the captured game before using fast Close & reopen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + (c.hint ? c.hint : "armed"));
    rig.run = FakeRunControl{};
    rig.flows.state.target = scene.target();
    world.set_foreground(scene.window());
    c.set_up();
    rig.flows.arm(c.action, c.seconds);
    EXPECT_EQ(rig.flows.countdown_armed(), c.hint == nullptr);
    if (c.hint) {
      EXPECT_EQ(rig.hint.value, c.hint);
    }
    EXPECT_TRUE(rig.run.diagnostics.empty());
    EXPECT_EQ(rig.take_calls().front(), "stop");
    rig.flows.cancel_countdown();
  }
}

TEST_F(ArmingTest, AGameThatStaysBehindStillGetsItsCountdown) {
  const win32::HWND other =
      world.create_window({.pid = 9, .title = u"Varnlo", .rect = {0, 0, 9, 9}});
  world.set_foreground(other);
  world.set_foreground_policy(sim::ForegroundPolicy::kRefuse);
  rig.flows.arm("test");
  EXPECT_EQ(activations(), 1u);
  EXPECT_EQ(world.foreground(), other);
  EXPECT_TRUE(rig.flows.countdown_armed());
  EXPECT_EQ(rig.hint.value, "5s: focus MapleStory.");
}

TEST_F(ArmingTest, TheCaptureNeedsNoPermitAndNoValidLimits) {
  rig.flows.state = {};
  rig.rate.value = "fast";
  rig.flows.arm("capture");
  EXPECT_TRUE(rig.flows.countdown_armed());
  EXPECT_EQ(rig.hint.value, "5s: focus MapleStory and hover over the shop permit.");
}

TEST_F(ArmingTest, ATextThatIsNoNumberIsRefusedWithTheNumberFieldsSentence) {
  rig.seconds.value = "twenty";
  rig.flows.arm("field");
  EXPECT_EQ(rig.hint.value, "“twenty” is not a number.");
  EXPECT_EQ(rig.run.diagnostics, (std::vector<FakeRunControl::Diagnostic>{
                                     {"capture_error", "field", "“twenty” is not a number."}}));
}

TEST_F(ArmingTest, KeepTryingNeedsTheRetryPopupAfterTheNameCheck) {
  rig.until_success.value = true;
  rig.retry_enabled.value = false;
  rig.flows.arm("start");
  EXPECT_EQ(rig.hint.value, "Enable calibrated Retry popup before Keep trying.");
  // With automatic naming on and its captures missing, the name check refuses first.
  rig.flows.state.dialog_target.reset();
  rig.flows.arm("start");
  EXPECT_EQ(rig.hint.value, kNoNameCapture);
}

TEST_F(ArmingTest, HintsCountFiveToOneAndTheActionRunsInTheFifthStep) {
  // The permit capture at zero: the game is in front and the cursor on it.
  world.set_cursor(test::to_win32(scene.target().point()));
  rig.flows.arm("capture");
  std::vector<std::string> hints{rig.hint.value};
  for (int second = 1; second < 5; ++second) {
    rig.timers.advance(999);
    EXPECT_EQ(rig.hint.value, hints.back());
    rig.timers.advance(1);
    hints.push_back(rig.hint.value);
  }
  EXPECT_EQ(hints,
            (std::vector<std::string>{"5s: focus MapleStory and hover over the shop permit.",
                                      "4s: focus MapleStory and hover over the shop permit.",
                                      "3s: focus MapleStory and hover over the shop permit.",
                                      "2s: focus MapleStory and hover over the shop permit.",
                                      "1s: focus MapleStory and hover over the shop permit."}));
  EXPECT_TRUE(rig.run.diagnostics.empty());
  rig.timers.advance(1000);
  EXPECT_FALSE(rig.flows.countdown_armed());
  EXPECT_EQ(rig.timers.pending(), 0u);
  EXPECT_EQ(rig.run.diagnostics,
            (std::vector<FakeRunControl::Diagnostic>{{"capture_success", "capture", ""}}));
  EXPECT_EQ(rig.flows.state.target, scene.target());
}

TEST_F(ArmingTest, CountdownSecondsCountOnlyForReopen) {
  rig.flows.arm("start", 2);
  EXPECT_EQ(rig.hint.value, "5s: focus MapleStory.");
  rig.flows.arm("reopen", 2);
  EXPECT_EQ(rig.hint.value, "2s: focus MapleStory.");
}

TEST_F(ArmingTest, ArmingAgainLeavesOnePendingTimerAndRestartsTheCount) {
  rig.flows.arm("detect");
  rig.timers.advance(3000);
  EXPECT_EQ(rig.hint.value,
            "2s: keep the shop dialog visible and focus MapleStory. No hovering needed.");
  rig.flows.arm("detect");
  EXPECT_EQ(rig.timers.pending(), 1u);
  EXPECT_EQ(rig.hint.value,
            "5s: keep the shop dialog visible and focus MapleStory. No hovering needed.");
  // A refused arming cancels the earlier count too.
  rig.rate.value = "0";
  rig.flows.arm("detect");
  EXPECT_EQ(rig.timers.pending(), 0u);
  EXPECT_FALSE(rig.flows.countdown_armed());
}

TEST_F(ArmingTest, FastReopenActsAtOnceWithoutAHint) {
  rig.flows.arm("reopen", 0);
  EXPECT_EQ(rig.timers.pending(), 0u);
  // The close-and-reopen start ran at once: no own store shows, so it refused with its own event.
  EXPECT_EQ(rig.hint.value,
            "No unique owner store found. Keep your own store window visible with Close Store and "
            "Sold Items.");
  EXPECT_EQ(rig.take_calls(), (Calls{"stop", "run_block", "breaks", "save", "run_block", "breaks",
                                     "diagnostic:start_error"}));
  EXPECT_EQ(rig.run.diagnostics.front().action, "reopen");
}

TEST_F(ArmingTest, AFailureAtZeroIsACaptureErrorEvenForARunAction) {
  rig.flows.arm("test");
  scene.close();  // following the window at zero refuses
  rig.timers.advance(5000);
  EXPECT_EQ(rig.hint.value, "Captured game closed. Capture the permit in the new window.");
  EXPECT_EQ(rig.run.diagnostics,
            (std::vector<FakeRunControl::Diagnostic>{
                {"capture_error", "test",
                 "Captured game closed. Capture the permit in the new window."}}));
}

TEST_F(ArmingTest, AnyErrorAtZeroIsCaught) {
  rig.flows.arm("detect");
  rig.shop_dialog = [](const ScreenFrame&) -> ShopDialogMatch { throw std::logic_error("bug"); };
  EXPECT_NO_THROW(rig.timers.advance(5000));
  EXPECT_EQ(rig.hint.value, "bug");
  EXPECT_EQ(rig.run.diagnostics,
            (std::vector<FakeRunControl::Diagnostic>{{"capture_error", "detect", "bug"}}));
}

TEST_F(ArmingTest, AnActionTextOutsideTheVocabularyIsRefusedBeforeAnythingChanges) {
  // Every action's text names it back; the diagnostics carry these texts.
  for (const auto& [action, text] : kSetupActionTexts) {
    EXPECT_EQ(setup_action_named(text), action) << text;
    EXPECT_EQ(setup_action_text(action), text);
  }
  rig.hint.value = "unchanged";
  for (const char* text : {"", "loop_", "loop_bogus", "Capture", "start ", "sale"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(rig.flows.arm(text), std::invalid_argument);
    EXPECT_TRUE(rig.take_calls().empty());  // not even the stop
    EXPECT_EQ(rig.hint.value, "unchanged");
    EXPECT_FALSE(rig.flows.countdown_armed());
  }
}

}  // namespace
}  // namespace varn::ui
