// The shortcut recording window on the real Tk, wired to run control on the simulated game: the
// modifiers come from the desktop's key state, the main key from the Tk event.
#include "ui/window/shortcut_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/ui/runctl/settings_pages.h"
#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"

namespace varn::ui {
namespace {

using ::varn::testing::kAlt;
using ::varn::testing::kCtrl;
using ::varn::testing::KeysRig;
using ::varn::testing::kShift;

TEST(RecordedLabelTest, KeySymbolAfterTheModifiersHeldNow) {
  const struct {
    const char* keysym;
    std::set<int> held;
    std::optional<std::string> label;
  } cases[] = {
      {"s", {kCtrl, kAlt}, "Ctrl+Alt+S"},
      {"S", {kShift, kCtrl}, "Ctrl+Shift+S"},
      {"F6", {kShift}, "Shift+F6"},
      {"space", {}, "Space"},
      {"a", {}, "A"},
      {"5", {kAlt}, "Alt+5"},
      {"Escape", {kCtrl}, std::nullopt},
      {"Control_L", {kCtrl}, std::nullopt},
      {"Shift_R", {kShift}, std::nullopt},
      {"Return", {}, std::nullopt},
      {"Tab", {kCtrl}, std::nullopt},
      {"Left", {}, std::nullopt},
      {"F13", {}, std::nullopt},
      {"Z", {}, "Z"},  // whether Z may be used is for the save to decide
  };
  for (const auto& c : cases) {
    const KeyState pressed = [&](int vk) { return c.held.contains(vk); };
    EXPECT_EQ(recorded_label(c.keysym, pressed), c.label) << c.keysym;
  }
}

class ShortcutRecorderTest : public test::TkTest {
 protected:
  ShortcutRecorderTest() {
    keys.settings.refresh_hotkey_label();
    // The main window would lie over the recording window at the screen's corner: with no
    // window manager nothing raises the newer one.
    tk.call({"wm", "withdraw", "."});
  }

  // The recording window, mapped, with the pointer inside it so that it has the keyboard focus
  // (there is no window manager on the test display).
  tk::Widget open(ShortcutRow row) {
    recorder.record_hotkey(row);
    EXPECT_TRUE(recorder.window().has_value());
    const tk::Widget window = *recorder.window();
    test::show(tk, window);
    test::move_pointer(tk, window, 20, 20);
    tk.update();
    return window;
  }
  void press(const tk::Widget& window, const std::string& keysym) {
    tk.call({"event", "generate", window, "<KeyPress>", "-keysym", keysym});
    tk.update();
  }
  bool recording() const { return keys.rig.control.state.recording_shortcut; }

  KeysRig keys;
  ShortcutRecorder recorder{tk, keys.rig.desktop, keys.settings};
};

TEST_F(ShortcutRecorderTest, HeldCtrlAltAndSFillTheRowAndCloseTheWindow) {
  keys.rig.start_pickup();
  ASSERT_TRUE(keys.rig.session.active);
  keys.rig.control.state.edges.ready = true;
  const std::string summary = keys.page.active_hotkeys.value;

  const tk::Widget window = open(ShortcutRow::kLoop);
  EXPECT_FALSE(keys.rig.session.active);
  EXPECT_TRUE(recording());
  EXPECT_FALSE(keys.rig.control.state.edges.ready);
  EXPECT_EQ(tk.call({"wm", "title", window}).text(), "Press your shortcut");
  EXPECT_EQ(tk.call({"grab", "current"}).text(), window.path());
  EXPECT_EQ(tk.call({"grab", "status", window}).text(), "local");
  EXPECT_EQ(tk.call({"focus"}).text(), window.path());
  test::write_png(test::screenshot(tk, window), "shortcut_recorder");

  keys.rig.hold({kCtrl, kAlt});
  press(window, "Control_L");  // a modifier alone keeps the window waiting
  EXPECT_TRUE(window.exists());
  press(window, "s");

  EXPECT_EQ(keys.page.loop.value, "Ctrl+Alt+S");
  EXPECT_FALSE(window.exists());
  EXPECT_FALSE(recorder.window().has_value());
  EXPECT_FALSE(recording());
  EXPECT_FALSE(keys.rig.control.state.edges.ready);
  EXPECT_EQ(tk.call({"grab", "current"}).text(), "");
  // Nothing is saved or put in force until the rows are applied.
  EXPECT_EQ(keys.page.active_hotkeys.value, summary);
  EXPECT_EQ(keys.rig.control.state.shortcuts.loop.label, "Ctrl+Alt+L");
  EXPECT_FALSE(std::filesystem::exists(keys.settings_path()));
}

TEST_F(ShortcutRecorderTest, EscAndTheCloseButtonLeaveTheRowUnchanged) {
  enum class Way { kEsc, kCtrlEsc, kCloseButton };
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"Esc", Way::kEsc}, {"Ctrl+Esc", Way::kCtrlEsc}, {"close button", Way::kCloseButton}};
  for (const auto& way : ways) {
    keys.rig.release_all();
    const tk::Widget window = open(ShortcutRow::kToggle);
    press(window, "Return");  // ignored keys first: the window stays
    press(window, "Tab");
    press(window, "Up");
    EXPECT_TRUE(window.exists()) << way.name;
    switch (way.way) {
      case Way::kCtrlEsc:
        keys.rig.hold({kCtrl});
        [[fallthrough]];
      case Way::kEsc:
        press(window, "Escape");
        break;
      case Way::kCloseButton: {
        // What the window manager's delete request runs.
        const tk::Obj command = tk.call({"wm", "protocol", window, "WM_DELETE_WINDOW"});
        tk.call({"uplevel", "#0", command});
        tk.update();
        break;
      }
    }
    EXPECT_FALSE(window.exists()) << way.name;
    EXPECT_FALSE(recording()) << way.name;
    EXPECT_EQ(keys.page.toggle.value, "Ctrl+Alt+S") << way.name;
    EXPECT_EQ(tk.call({"grab", "current"}).text(), "") << way.name;
  }
}

TEST_F(ShortcutRecorderTest, SecondRecordWhileOneIsOpenDoesNothing) {
  const tk::Widget window = open(ShortcutRow::kChat);
  keys.rig.start_pickup();  // a run the second Record must not stop
  recorder.record_hotkey(ShortcutRow::kStop);
  EXPECT_TRUE(keys.rig.session.active);
  EXPECT_EQ(*recorder.window(), window);
  int toplevels = 0;
  for (const std::string& child : tk.call({"winfo", "children", "."}).texts()) {
    toplevels += tk.call({"winfo", "class", child}).text() == "Toplevel";
  }
  EXPECT_EQ(toplevels, 1);

  keys.rig.session.stop();
  keys.rig.hold({kCtrl, kShift});
  press(window, "q");
  EXPECT_EQ(keys.page.chat_shortcut.value, "Ctrl+Shift+Q");  // the first recording's row
  EXPECT_EQ(keys.page.stop.value, "Ctrl+Alt+X");
  EXPECT_FALSE(recording());
}

}  // namespace
}  // namespace varn::ui
