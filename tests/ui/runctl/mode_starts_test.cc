// The pickup and chat-repeat starts on the simulated game: the focus test by title, the order of
// the refusals, the target made from the window in front, the unsaved page values, the records.
#include "ui/runctl/mode_starts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/hotkeys.h"
#include "support/ui/runctl/settings_pages.h"

namespace varn::ui {
namespace {

using ::varn::testing::KeysRig;
using ::varn::testing::SimGame;

TEST(WindowCentreTest, RoundsDownTowardNegativeInfinity) {
  const struct {
    WindowRect rect;
    Point centre;
  } cases[] = {
      {{-9, 0, 0, 10}, {-5, 5}},
      {{100, 50, 900, 650}, {500, 350}},
      {{-1, -3, 0, 0}, {-1, -2}},
      {{0, 0, 1, 1}, {0, 0}},
      {{2147483000, 0, 2147483600, 0}, {2147483300, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(window_centre(c.rect), c.centre) << c.rect.left;
}

class ModeStartsTest : public ::testing::Test {
 protected:
  ModeStartsTest() { keys.rig.control.state.shortcuts.chat = parse_hotkey("Ctrl+Shift+Q"); }

  const std::string& hint() const { return keys.rig.variables.hint(); }
  // A start of `mode` ("pickup" or "chat").
  void start(const std::string& mode) {
    if (mode == "pickup") {
      keys.starts.start_pickup();
    } else {
      keys.starts.start_chat();
    }
  }
  // Nothing but the hint changed.
  void expect_refused(const std::string& mode, const std::string& sentence, double heartbeat) {
    EXPECT_EQ(hint(), sentence) << mode;
    EXPECT_FALSE(keys.rig.session.active) << mode;
    EXPECT_TRUE(keys.rig.record_events().empty()) << mode;
    EXPECT_EQ(keys.rig.control.state.heartbeat_next, heartbeat) << mode;
  }

  KeysRig keys;
};

struct FocusCase {
  const char* name;
  std::function<void(KeysRig&)> arrange;
  bool starts;
};

class FocusTest : public ModeStartsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTest, OnlyATitleWithMapleInAnyCasePasses) {
  const FocusCase& c = GetParam();
  c.arrange(keys);
  for (const std::string mode : {"pickup", "chat"}) {
    start(mode);
    if (c.starts) {
      EXPECT_TRUE(keys.rig.session.active) << mode << ": " << hint();
      keys.rig.session.stop();
    } else {
      EXPECT_EQ(hint(), mode == "pickup" ? kPickupFocusText : kChatFocusText);
      EXPECT_FALSE(keys.rig.session.active);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FocusTest,
    ::testing::Values(
        FocusCase{"TheGame", [](KeysRig&) {}, true},
        FocusCase{"OwnWindow",
                  [](KeysRig& k) {
                    k.rig.world.set_foreground(k.rig.world.create_window(
                        {.pid = 77, .title = u"Varnlo", .rect = {0, 0, 400, 300}}));
                  },
                  false},
        FocusCase{"NoWindowInFront", [](KeysRig& k) { k.rig.world.set_foreground({}); }, false},
        FocusCase{"EmptyTitle", [](KeysRig& k) { k.rig.world.set_title(k.rig.game.window(), u""); },
                  false},
        FocusCase{"UpperCase",
                  [](KeysRig& k) { k.rig.world.set_title(k.rig.game.window(), u"MAPLESTORY"); },
                  true},
        FocusCase{"MixedCaseInsideAnyTitle",
                  [](KeysRig& k) {
                    k.rig.world.set_title(k.rig.game.window(), u"Notes on a mApLe tree — é");
                  },
                  true},
        FocusCase{"SplitWord",
                  [](KeysRig& k) { k.rig.world.set_title(k.rig.game.window(), u"Map le"); },
                  false}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST_F(ModeStartsTest, PickupRunsAtTheUnsavedRateOnTheWindowInFront) {
  keys.page.pickup_rate.value = "7.5";
  keys.page.pickup_shortcut.value = "alt+n";
  keys.starts.start_pickup();

  ClickSession& session = keys.rig.session;
  ASSERT_TRUE(session.active) << hint();
  EXPECT_TRUE(session.pickup_mode);
  EXPECT_EQ(session.base_rate, 7.5);
  EXPECT_EQ(session.target, Target(keys.rig.game.identity(), {500, 350}, keys.rig.game.rect()));
  EXPECT_EQ(hint(), ClickSession::kPickupReason);
  EXPECT_EQ(keys.rig.control.state.heartbeat_next, keys.rig.clock.now() + 60);
  EXPECT_EQ(keys.rig.record_events(), std::vector<std::string>{"pickup_start"});
  EXPECT_EQ(keys.rig.diagnostics.names(), std::vector<std::string>{"start"});
}

TEST_F(ModeStartsTest, PartlyOffScreenWindowGivesItsCentreRoundedDown) {
  keys.rig.world.move_window(keys.rig.game.window(), {-9, 50, 0, 651});
  keys.starts.start_chat();
  ASSERT_TRUE(keys.rig.session.active) << hint();
  EXPECT_EQ(keys.rig.session.target->point(), (Point{-5, 350}));
  EXPECT_EQ(keys.rig.session.target->rect(), (WindowRect{-9, 50, 0, 651}));
}

TEST_F(ModeStartsTest, ChatRunsAtTheUnsavedInterval) {
  keys.page.chat_interval.value = " 30 ";
  keys.starts.start_chat();

  ClickSession& session = keys.rig.session;
  ASSERT_TRUE(session.active) << hint();
  EXPECT_TRUE(session.chat_mode);
  EXPECT_EQ(session.chat_interval, 30.0);
  EXPECT_EQ(hint(), ClickSession::kChatReason);
  EXPECT_EQ(keys.rig.control.state.heartbeat_next, keys.rig.clock.now() + 60);
  EXPECT_EQ(keys.rig.record_events(), std::vector<std::string>{"chat_start"});
}

struct Refusal {
  const char* name;
  const char* mode;
  std::function<void(KeysRig&)> arrange;
  const char* sentence;
};

class RefusalTest : public ModeStartsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, RefusalChangesNothingButTheHint) {
  const Refusal& c = GetParam();
  c.arrange(keys);
  const double heartbeat = keys.rig.control.state.heartbeat_next;
  start(c.mode);
  expect_refused(c.mode, c.sentence, heartbeat);
}

constexpr const char* kBlock = "Update required: install the update and restart before running.";

INSTANTIATE_TEST_SUITE_P(
    InOrder, RefusalTest,
    ::testing::Values(
        Refusal{"PickupBlocked", "pickup",
                [](KeysRig& k) {
                  k.rig.gate.reason = kBlock;
                  k.page.pickup_rate.value = "fast";  // the gate comes first
                },
                kBlock},
        Refusal{"PickupRateUnsavedAndInvalid", "pickup",
                [](KeysRig& k) {
                  k.page.pickup_rate.value = "0.5";
                  k.rig.world.set_foreground({});  // the settings come before the focus
                },
                "Pickup speed must be 1–20 presses per second."},
        Refusal{"PickupAgainstTheActions", "pickup",
                [](KeysRig& k) { k.page.pickup_shortcut.value = "Ctrl+Alt+S"; },
                "Choose a pickup shortcut separate from the other action shortcuts."},
        Refusal{"PickupCountdownArmed", "pickup", [](KeysRig& k) { k.rig.setup.countdown = true; },
                kPickupBusyText},
        Refusal{"PickupCentreCovered", "pickup",
                [](KeysRig& k) {
                  k.rig.world.create_window(
                      {.pid = 77, .title = u"Note", .rect = {450, 300, 550, 400}});
                },
                "Permit position is covered or outside the game."},
        Refusal{"ChatBlocked", "chat", [](KeysRig& k) { k.rig.gate.reason = kBlock; }, kBlock},
        Refusal{"ChatWithoutSavedToggle", "chat",
                [](KeysRig& k) {
                  k.rig.control.state.shortcuts.chat.reset();
                  k.rig.world.set_foreground({});
                },
                kChatNoToggleText},
        Refusal{"ChatIntervalUnsavedAndInvalid", "chat",
                [](KeysRig& k) { k.page.chat_interval.value = "soon"; }, "“soon” is not a number."},
        Refusal{
            "ChatToggleAgainstThePickup", "chat",
            [](KeysRig& k) { k.rig.control.state.shortcuts.chat = parse_hotkey("Ctrl+Shift+B"); },
            "Chat needs a different main key from the other shortcuts."},
        Refusal{"ChatCountdownArmed", "chat", [](KeysRig& k) { k.rig.setup.countdown = true; },
                kChatBusyText}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(ModeStartsTest, FocusIsCheckedBeforeARunningRun) {
  keys.rig.start_pickup();
  ASSERT_TRUE(keys.rig.session.active);
  for (const std::string mode : {"pickup", "chat"}) {
    start(mode);
    EXPECT_EQ(hint(), mode == "pickup" ? kPickupBusyText : kChatBusyText);
  }
  keys.rig.world.set_foreground(
      keys.rig.world.create_window({.pid = 77, .title = u"Varnlo", .rect = {0, 0, 400, 300}}));
  for (const std::string mode : {"pickup", "chat"}) {
    start(mode);
    EXPECT_EQ(hint(), mode == "pickup" ? kPickupFocusText : kChatFocusText);
  }
  EXPECT_EQ(keys.rig.record_events(), std::vector<std::string>{"pickup_start"});
}

}  // namespace
}  // namespace varn::ui
