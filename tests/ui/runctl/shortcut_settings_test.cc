// The Keys page: applying the four action shortcuts (every refusal in its order), the summary,
// and saving the pickup and chat settings, on the simulated game with real settings files.
#include "ui/runctl/shortcut_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "settings/hotkeys.h"
#include "settings/pickup_chat.h"
#include "settings/shortcut_file.h"
#include "support/ui/runctl/settings_pages.h"

namespace varn::ui {
namespace {

using ::varn::testing::kAlt;
using ::varn::testing::kCtrl;
using ::varn::testing::KeysRig;

std::optional<std::string> file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kDefaultSummary =
    "Start / stop: Ctrl+Alt+S\n"
    "Emergency stop: Ctrl+Alt+X\n"
    "Close & reopen: Ctrl+Alt+R (game focused; no countdown)\n"
    "Relisting loop / stop: Ctrl+Alt+L (game focused; 5s countdown)";

class ShortcutSettingsTest : public ::testing::Test {
 protected:
  ShortcutSettingsTest() {
    keys.rig.session.stop_keys = parse_hotkey("Ctrl+Alt+X").keys;  // as construction sets it
    keys.settings.refresh_hotkey_label();
  }

  // A pickup run on the game, so that each save can show it stops the run first.
  void run_pickup() {
    keys.rig.start_pickup();
    ASSERT_TRUE(keys.rig.session.active);
  }

  const std::string& hint() const { return keys.rig.variables.hint(); }
  ShortcutsInForce& in_force() { return keys.rig.control.state.shortcuts; }

  KeysRig keys;
};

TEST_F(ShortcutSettingsTest, DefaultSummaryHasFourLinesAndTheLoopButtonItsLabel) {
  EXPECT_EQ(keys.page.active_hotkeys.value, kDefaultSummary);
  EXPECT_EQ(keys.loop_button, "Start relisting loop (5s) · Ctrl+Alt+L");
}

TEST_F(ShortcutSettingsTest, SavedRowsGoIntoForceWithCanonicalLabels) {
  run_pickup();
  keys.page.toggle.value = "ctrl + alt + s";
  keys.page.stop.value = " shift+ctrl+q ";
  keys.page.reopen.value = "alt+ctrl+o";
  keys.page.loop.value = "ctrl+alt+k";
  keys.rig.control.state.edges = {true, true, true, true, true, true};

  keys.settings.apply_hotkeys();

  EXPECT_FALSE(keys.rig.session.active);
  EXPECT_EQ(hint(), "Shortcuts saved. Release the keys, then focus the game.");
  EXPECT_EQ(keys.page.toggle.value, "Ctrl+Alt+S");
  EXPECT_EQ(keys.page.stop.value, "Ctrl+Shift+Q");
  EXPECT_EQ(keys.page.reopen.value, "Ctrl+Alt+O");
  EXPECT_EQ(keys.page.loop.value, "Ctrl+Alt+K");
  EXPECT_EQ(in_force().actions[1], parse_hotkey("Ctrl+Shift+Q"));
  EXPECT_EQ(in_force().loop, parse_hotkey("Ctrl+Alt+K"));
  EXPECT_EQ(keys.rig.session.stop_keys, (std::vector<int>{kCtrl, 16, 'Q'}));
  EXPECT_EQ(file_text(keys.settings_path()),
            R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Shift+Q", "reopen": "Ctrl+Alt+O", )"
            R"("loop": "Ctrl+Alt+K"})");
  const ShortcutEdges& edges = keys.rig.control.state.edges;
  EXPECT_FALSE(edges.ready);
  EXPECT_FALSE(edges.previous_toggle);
  EXPECT_FALSE(edges.previous_reopen);
  EXPECT_FALSE(edges.previous_loop);
  EXPECT_TRUE(edges.previous_pickup);  // pickup and chat do not change here
  EXPECT_TRUE(edges.previous_chat);
  EXPECT_EQ(keys.page.active_hotkeys.value,
            "Start / stop: Ctrl+Alt+S\n"
            "Emergency stop: Ctrl+Shift+Q\n"
            "Close & reopen: Ctrl+Alt+O (game focused; no countdown)\n"
            "Relisting loop / stop: Ctrl+Alt+K (game focused; 5s countdown)");
  EXPECT_EQ(keys.loop_button, "Start relisting loop (5s) · Ctrl+Alt+K");
}

struct Refusal {
  const char* name;
  std::function<void(KeysRig&)> arrange;
  const char* sentence;  // after "Shortcuts unchanged: "; null: the write's OS error
};

class ApplyRefusalTest : public ShortcutSettingsTest,
                         public ::testing::WithParamInterface<Refusal> {};

TEST_P(ApplyRefusalTest, FirstFailedCheckIsShownAndNothingChanges) {
  const Refusal& c = GetParam();
  run_pickup();
  c.arrange(keys);
  const ShortcutsInForce before = in_force();
  const std::vector<int> stop_keys = keys.rig.session.stop_keys;
  const std::string summary = keys.page.active_hotkeys.value;
  const std::vector<std::string> rows = {keys.page.toggle.value, keys.page.stop.value,
                                         keys.page.reopen.value, keys.page.loop.value};
  std::string sentence;
  if (c.sentence) {
    sentence = c.sentence;
  } else {
    try {
      save_action_hotkeys(keys.settings_path(), "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
      FAIL() << "the settings path was writable";
    } catch (const OsError& e) {
      sentence = e.what();
    }
  }

  keys.settings.apply_hotkeys();

  EXPECT_EQ(hint(), "Shortcuts unchanged: " + sentence);
  EXPECT_FALSE(keys.rig.session.active);  // stopped all the same
  EXPECT_EQ(in_force().actions, before.actions);
  EXPECT_EQ(in_force().loop, before.loop);
  EXPECT_EQ(keys.rig.session.stop_keys, stop_keys);
  EXPECT_EQ(keys.page.active_hotkeys.value, summary);
  EXPECT_EQ(keys.loop_button, "Start relisting loop (5s) · Ctrl+Alt+L");
  EXPECT_EQ(rows, (std::vector<std::string>{keys.page.toggle.value, keys.page.stop.value,
                                            keys.page.reopen.value, keys.page.loop.value}));
  EXPECT_FALSE(std::filesystem::is_regular_file(keys.settings_path()));
}

// In the order the checks run; each case breaks only its own check.
INSTANTIATE_TEST_SUITE_P(
    InOrder, ApplyRefusalTest,
    ::testing::Values(
        Refusal{"ToggleDoesNotParse", [](KeysRig& k) { k.page.toggle.value = "Ctrl+Alt+"; },
                "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."},
        Refusal{"StopDoesNotParse",
                [](KeysRig& k) {
                  k.page.stop.value = "Ctrl+Q+X";
                  k.page.reopen.value = "Tab";  // a later check that would fail too
                },
                "Put Ctrl, Alt or Shift before one letter, digit, F1–F12, Space or Esc."},
        Refusal{"ToggleAndStopOverlap", [](KeysRig& k) { k.page.stop.value = "Ctrl+Alt+S"; },
                "Choose shortcuts that do not overlap for start/stop and emergency stop."},
        Refusal{"ReopenDoesNotParse", [](KeysRig& k) { k.page.reopen.value = "Ctrl+Alt+Tab"; },
                "Choose a letter, digit, F1–F12, Space or Esc."},
        Refusal{"ReopenSharesMainKey", [](KeysRig& k) { k.page.reopen.value = "Alt+X"; },
                "Close & reopen must use a different main key from Start and Emergency stop."},
        Refusal{"EmptyPickupField", [](KeysRig& k) { k.page.pickup_shortcut.value = ""; },
                "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."},
        Refusal{"BareFunctionKeyPickup", [](KeysRig& k) { k.page.pickup_shortcut.value = "F6"; },
                "Bare function keys can toggle laptop controls. Use Alt+B for pickup instead."},
        Refusal{"RateOfLetters", [](KeysRig& k) { k.page.pickup_rate.value = "fast"; },
                "“fast” is not a number."},
        Refusal{"RateOutOfRange", [](KeysRig& k) { k.page.pickup_rate.value = "25"; },
                "Pickup speed must be 1–20 presses per second."},
        Refusal{"ZInAnActionShortcut", [](KeysRig& k) { k.page.toggle.value = "Ctrl+Alt+Z"; },
                "Z is the pickup key; choose action shortcuts without Z."},
        Refusal{"PickupNestsInAnAction", [](KeysRig& k) { k.page.pickup_shortcut.value = "Alt+S"; },
                "Choose a pickup shortcut separate from the other action shortcuts."},
        Refusal{"LoopDoesNotParse", [](KeysRig& k) { k.page.loop.value = "Ctrl+Alt+Up"; },
                "Choose a letter, digit, F1–F12, Space or Esc."},
        Refusal{"LoopWithZ", [](KeysRig& k) { k.page.loop.value = "Ctrl+Alt+Z"; },
                "Relisting loop needs a different main key from the other shortcuts and Z."},
        Refusal{"LoopSharesTheTypedPickup",
                [](KeysRig& k) {
                  k.page.loop.value = "Alt+B";
                  k.page.pickup_shortcut.value = "Alt+B";
                },
                "Relisting loop needs a different main key from the other shortcuts and Z."},
        Refusal{"LoopSharesThePickupInForce",
                [](KeysRig& k) {
                  k.page.loop.value = "Shift+B";
                  k.page.pickup_shortcut.value = "Alt+N";  // unsaved; Alt+B is in force
                },
                "Relisting loop needs a different main key from the other shortcuts and Z."},
        Refusal{"LoopSharesTheChatInForce",
                [](KeysRig& k) {
                  k.rig.control.state.shortcuts.loop = parse_hotkey("Ctrl+Alt+K");
                  k.rig.control.state.shortcuts.chat = parse_hotkey("Ctrl+Shift+L");
                },
                "Chat needs a different main key from the other shortcuts."},
        Refusal{"FileCannotBeWritten",
                [](KeysRig& k) { std::filesystem::create_directory(k.settings_path()); }, nullptr}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(ShortcutSettingsTest, NewShortcutsActOnlyAfterEveryKeyWasReleased) {
  keys.rig.open();
  keys.rig.advance_ms(15);  // ready: nothing held
  keys.page.toggle.value = "Ctrl+Alt+P";
  keys.settings.apply_hotkeys();
  keys.rig.hold({kCtrl, kAlt, 'P'});
  keys.rig.advance_ms(60);
  EXPECT_EQ(keys.rig.setup.starts, 0);
  keys.rig.release_all();
  keys.rig.advance_ms(15);
  keys.rig.hold({kCtrl, kAlt, 'P'});
  keys.rig.advance_ms(15);
  EXPECT_EQ(keys.rig.setup.starts, 1);
}

struct RateForm {
  const char* typed;
  const char* field;  // shown back after the save
  const char* hint;   // in the hint
};

class PickupSaveTest : public ShortcutSettingsTest,
                       public ::testing::WithParamInterface<RateForm> {};

TEST_P(PickupSaveTest, SavedValuesAreShownBackAndPutInForce) {
  const RateForm& c = GetParam();
  run_pickup();
  keys.page.pickup_warning.value = "Pickup disabled: Choose a letter, digit, F1–F12, Space or Esc.";
  keys.page.pickup_shortcut.value = "alt + n";
  keys.page.pickup_rate.value = c.typed;
  keys.rig.control.state.edges = {true, true, true, true, true, true};

  keys.settings.save_pickup();

  EXPECT_FALSE(keys.rig.session.active);
  EXPECT_EQ(hint(), std::string("Pickup saved: Alt+N toggles Z at ") + c.hint + " presses/s.");
  EXPECT_EQ(keys.page.pickup_shortcut.value, "Alt+N");
  EXPECT_EQ(keys.page.pickup_rate.value, c.field);
  EXPECT_EQ(keys.page.pickup_warning.value, "");
  EXPECT_EQ(in_force().pickup, parse_hotkey("Alt+N"));
  EXPECT_EQ(file_text(keys.rig.folder / "Varnlo Pickup.json"),
            std::string(R"({"shortcut": "Alt+N", "rate": )") + c.field + "}");
  EXPECT_FALSE(keys.rig.control.state.edges.ready);
  EXPECT_FALSE(keys.rig.control.state.edges.previous_pickup);
  EXPECT_TRUE(keys.rig.control.state.edges.previous_chat);
  EXPECT_EQ(keys.page.active_hotkeys.value, kDefaultSummary);  // the summary has no pickup line
}

INSTANTIATE_TEST_SUITE_P(RateForms, PickupSaveTest,
                         ::testing::Values(RateForm{"6", "6.0", "6"},
                                           RateForm{" 7.50", "7.5", "7.5"},
                                           RateForm{"12.3456789", "12.3456789", "12.3457"},
                                           RateForm{"2e1", "20.0", "20"}));

struct PickupRefusal {
  const char* name;
  std::function<void(KeysRig&)> arrange;
  const char* sentence;  // after "Pickup settings unchanged: "; null: the write's OS error
};

class PickupRefusalTest : public ShortcutSettingsTest,
                          public ::testing::WithParamInterface<PickupRefusal> {};

TEST_P(PickupRefusalTest, RunStopsAndNothingElseChanges) {
  const PickupRefusal& c = GetParam();
  const std::filesystem::path path = keys.rig.folder / "Varnlo Pickup.json";
  write_pickup_settings(path, PickupSettings{"Alt+B", 6.0});
  const std::optional<std::string> file = file_text(path);
  keys.page.pickup_warning.value = "Pickup disabled: old";
  run_pickup();
  c.arrange(keys);
  const std::string typed = keys.page.pickup_shortcut.value;
  std::string sentence;
  if (c.sentence) {
    sentence = c.sentence;
  } else {
    try {
      write_pickup_settings(keys.rig.folder / "Varnlo Pickup.json", PickupSettings{"Alt+N", 6});
      FAIL() << "the pickup path was writable";
    } catch (const OsError& e) {
      sentence = e.what();
    }
  }

  keys.settings.save_pickup();

  EXPECT_FALSE(keys.rig.session.active);
  EXPECT_EQ(hint(), "Pickup settings unchanged: " + sentence);
  EXPECT_EQ(in_force().pickup, parse_hotkey("Alt+B"));
  EXPECT_EQ(keys.page.pickup_shortcut.value, typed);
  EXPECT_EQ(keys.page.pickup_warning.value, "Pickup disabled: old");
  if (c.sentence) {
    EXPECT_EQ(file_text(path), file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PickupRefusalTest,
    ::testing::Values(
        PickupRefusal{"EmptyShortcut", [](KeysRig& k) { k.page.pickup_shortcut.value = " "; },
                      "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."},
        PickupRefusal{"SameAsTheLoop",
                      [](KeysRig& k) { k.page.pickup_shortcut.value = "ctrl+alt+l"; },
                      "Choose a pickup shortcut separate from the other action shortcuts."},
        PickupRefusal{"SameAsTheChatToggle",
                      [](KeysRig& k) {
                        k.rig.control.state.shortcuts.chat = parse_hotkey("Ctrl+Shift+Q");
                        k.page.pickup_shortcut.value = "Ctrl+Shift+Q";
                      },
                      "Choose a pickup shortcut separate from the other action shortcuts."},
        PickupRefusal{"FileCannotBeWritten",
                      [](KeysRig& k) {
                        std::filesystem::remove(k.rig.folder / "Varnlo Pickup.json");
                        std::filesystem::create_directory(k.rig.folder / "Varnlo Pickup.json");
                        k.page.pickup_shortcut.value = "Alt+N";
                      },
                      nullptr}),
    [](const ::testing::TestParamInfo<PickupRefusal>& info) {
      return std::string(info.param.name);
    });

TEST_F(ShortcutSettingsTest, ChatToggleSavedThenSwitchedOff) {
  const std::filesystem::path path = keys.rig.folder / "Varnlo Chat.json";
  run_pickup();
  keys.page.chat_shortcut.value = "shift+ctrl+q";
  keys.page.chat_interval.value = "10";
  keys.settings.save_chat();

  EXPECT_FALSE(keys.rig.session.active);
  EXPECT_EQ(hint(), "Chat settings saved. Close chat, focus the game, then press your toggle.");
  EXPECT_EQ(in_force().chat, parse_hotkey("Ctrl+Shift+Q"));
  EXPECT_EQ(keys.page.chat_shortcut.value, "Ctrl+Shift+Q");
  EXPECT_EQ(keys.page.chat_interval.value, "10.0");
  EXPECT_EQ(file_text(path), R"({"shortcut": "Ctrl+Shift+Q", "interval": 10.0})");
  EXPECT_EQ(keys.page.active_hotkeys.value,
            std::string(kDefaultSummary) + "\nChat repeat / stop: Ctrl+Shift+Q");
  EXPECT_FALSE(keys.rig.control.state.edges.previous_chat);

  keys.page.chat_shortcut.value = "  ";
  keys.page.chat_interval.value = "45.5";
  keys.settings.save_chat();

  EXPECT_EQ(hint(), "Chat toggle disabled. Set and save a shortcut to enable.");
  EXPECT_EQ(in_force().chat, std::nullopt);
  EXPECT_EQ(keys.page.chat_shortcut.value, "");
  EXPECT_EQ(file_text(path), R"({"shortcut": "", "interval": 45.5})");
  EXPECT_EQ(keys.page.active_hotkeys.value, kDefaultSummary);
}

TEST_F(ShortcutSettingsTest, ChatRefusalsKeepTheToggleAndFile) {
  const std::filesystem::path path = keys.rig.folder / "Varnlo Chat.json";
  in_force().chat = parse_hotkey("Ctrl+Shift+Q");
  write_pickup_settings(path, ChatSettings{"Ctrl+Shift+Q", 10.0});
  const std::optional<std::string> file = file_text(path);
  const struct {
    const char* shortcut;
    const char* interval;
    const char* sentence;
  } cases[] = {
      // Switching the toggle off still needs a valid interval.
      {"", "0", "Use 1–300 seconds between chat messages."},
      {"Ctrl+Shift+Q", "soon", "“soon” is not a number."},
      {"Q", "10", "Use a modified shortcut without Enter, Up, Down or Z."},
      {"Alt+B", "10", "Chat needs a different main key from the other shortcuts."},
      {"Ctrl+Shift+L", "10", "Chat needs a different main key from the other shortcuts."},
  };
  for (const auto& c : cases) {
    run_pickup();
    keys.page.chat_shortcut.value = c.shortcut;
    keys.page.chat_interval.value = c.interval;
    keys.settings.save_chat();
    EXPECT_FALSE(keys.rig.session.active) << c.shortcut;
    EXPECT_EQ(hint(), std::string("Chat settings unchanged: ") + c.sentence) << c.shortcut;
    EXPECT_EQ(in_force().chat, parse_hotkey("Ctrl+Shift+Q")) << c.shortcut;
    EXPECT_EQ(keys.page.chat_shortcut.value, c.shortcut);
    EXPECT_EQ(file_text(path), file) << c.shortcut;
  }
}

TEST_F(ShortcutSettingsTest, RecordingStopsTheRunAndOnlyOneOpens) {
  run_pickup();
  RunState& state = keys.rig.control.state;
  state.edges.ready = true;
  ASSERT_TRUE(keys.settings.begin_recording());
  EXPECT_FALSE(keys.rig.session.active);
  EXPECT_TRUE(state.recording_shortcut);
  EXPECT_FALSE(state.edges.ready);

  run_pickup();
  EXPECT_FALSE(keys.settings.begin_recording());
  EXPECT_TRUE(keys.rig.session.active);  // the second Record does nothing at all

  keys.settings.record_label(ShortcutRow::kChat, "Ctrl+Shift+Q");
  state.edges.ready = true;
  keys.settings.end_recording();
  EXPECT_FALSE(state.recording_shortcut);
  EXPECT_FALSE(state.edges.ready);
  EXPECT_EQ(keys.page.chat_shortcut.value, "Ctrl+Shift+Q");
  EXPECT_EQ(in_force().chat, std::nullopt);  // nothing is saved or put in force
  EXPECT_EQ(keys.page.active_hotkeys.value, kDefaultSummary);
}

}  // namespace
}  // namespace varn::ui
