#include "settings/shortcut_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "support/refusal.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::read_file;
using testing::refusal;
using testing::TempDir;
using testing::write_file;

constexpr char kDefaultFile[] = R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", )"
                                R"("reopen": "Ctrl+Alt+R", "loop": "Ctrl+Alt+L"})";

std::vector<std::string> labels(const ActionHotkeys& actions) {
  return {actions[0].label, actions[1].label, actions[2].label};
}

// What the three readers make of the file, the loop beside the pickup shortcut Alt+B.
struct Loaded {
  std::vector<std::string> pair;
  std::vector<std::string> actions;
  std::string loop;
  friend bool operator==(const Loaded&, const Loaded&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Loaded& l) {
    for (const auto& s : l.actions) os << s << " ";
    return os << "[" << l.pair[0] << " " << l.pair[1] << "] loop " << l.loop;
  }
};

class ShortcutFileTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_ / "Varnlo Settings.json"; }
  Loaded load() const {
    const auto [toggle, stop] = load_hotkeys(file());
    const ActionHotkeys actions = load_action_hotkeys(file());
    return {{toggle, stop},
            labels(actions),
            load_loop_hotkey(file(), actions, parse_hotkey("Alt+B")).label};
  }

  TempDir dir_;
};

const Loaded kFallbacks{
    {"Ctrl+Alt+S", "Ctrl+Alt+X"}, {"Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R"}, "Ctrl+Alt+L"};

TEST_F(ShortcutFileTest, NoFileGivesEveryFallbackAndWritesNothing) {
  EXPECT_EQ(load(), kFallbacks);
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(ShortcutFileTest, ReaderTable) {
  struct Case {
    std::string text;
    Loaded expected;
  };
  const Case cases[] = {
      {R"({"toggle": "shift+ctrl+1", "stop": "F9", "reopen": "alt+p", "loop": "ctrl+k"})",
       {{"Ctrl+Shift+1", "F9"}, {"Ctrl+Shift+1", "F9", "Alt+P"}, "Ctrl+K"}},
      {"\xEF\xBB\xBF"
       R"({"toggle": "F8", "stop": "F9"})",
       {{"F8", "F9"}, {"F8", "F9", "Ctrl+Alt+R"}, "Ctrl+Alt+L"}},
      // A number reads as its text; members the program does not know are ignored.
      {R"({"toggle": 7, "stop": "F9", "theme": "dark", "loop": "Ctrl+Alt+J"})",
       {{"7", "F9"}, {"7", "F9", "Ctrl+Alt+R"}, "Ctrl+Alt+J"}},
      // One key set inside the other: both become the defaults, though each alone is valid.
      {R"({"toggle": "Ctrl+Alt+X", "stop": "Alt+X"})", kFallbacks},
      {R"({"toggle": "Ctrl+Alt+S"})", kFallbacks},
      {R"({"toggle": "Ctrl+Alt+S", "stop": true})", kFallbacks},
      // The stored Close & reopen is tested beside the pair in use.
      {R"({"toggle": "Ctrl+Q", "stop": "Ctrl+W", "reopen": "Alt+Q"})",
       {{"Ctrl+Q", "Ctrl+W"}, {"Ctrl+Q", "Ctrl+W", "Ctrl+Alt+R"}, "Ctrl+Alt+L"}},
      {R"({"toggle": "Ctrl+R", "stop": "Ctrl+W", "reopen": "Alt+W"})",
       {{"Ctrl+R", "Ctrl+W"}, {"Ctrl+R", "Ctrl+W", "Ctrl+Alt+O"}, "Ctrl+Alt+L"}},
      {R"({"toggle": "Ctrl+R", "stop": "Ctrl+O", "reopen": null})",
       {{"Ctrl+R", "Ctrl+O"}, {"Ctrl+R", "Ctrl+O", "Alt+B"}, "Ctrl+Alt+L"}},
      {R"({"toggle": "Ctrl+", "stop": "Ctrl+Alt+X", "reopen": "Ctrl+Alt+S"})", kFallbacks},
      {R"({"toggle": "Ctrl+", "stop": "Ctrl+Alt+X", "reopen": "Ctrl+Alt+P"})",
       {kFallbacks.pair, {"Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+P"}, "Ctrl+Alt+L"}},
      // The loop falls back to the first free candidate.
      {R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "loop": "Ctrl+Z"})", kFallbacks},
      {R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "loop": "Shift+B"})", kFallbacks},
      {R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "loop": 5.5})", kFallbacks},
      {R"({"toggle": "Ctrl+L", "stop": "Ctrl+K", "reopen": "Ctrl+J", "loop": "Alt+L"})",
       {{"Ctrl+L", "Ctrl+K"}, {"Ctrl+L", "Ctrl+K", "Ctrl+J"}, "Ctrl+Alt+Y"}},
      {"[\"Ctrl+Alt+Q\"]", kFallbacks},
      {"12", kFallbacks},
      {"\"Ctrl+Alt+Q\"", kFallbacks},
      {"null", kFallbacks},
      {"{\"toggle\": \"F8\", \"stop\": \"F9\"", kFallbacks},
      {"", kFallbacks},
  };
  for (const Case& c : cases) {
    write_file(file(), c.text);
    EXPECT_EQ(load(), c.expected) << c.text;
  }
}

TEST_F(ShortcutFileTest, ReadsAFileOfExactlyTheCapButNotOneByteMore) {
  const std::string text = R"({"toggle": "F8", "stop": "F9", "reopen": "F10", "loop": "F11"})";
  const Loaded stored{{"F8", "F9"}, {"F8", "F9", "F10"}, "F11"};
  write_file(file(), text + std::string(kShortcutFileMaxBytes - text.size(), ' '));
  EXPECT_EQ(load(), stored);
  write_file(file(), text + std::string(kShortcutFileMaxBytes - text.size() + 1, ' '));
  EXPECT_EQ(load(), kFallbacks);
}

TEST_F(ShortcutFileTest, NoLoopCandidateLeftIsAnError) {
  const std::vector<Hotkey> taken{parse_hotkey("L"), parse_hotkey("K"), parse_hotkey("J"),
                                  parse_hotkey("Y"), parse_hotkey("T")};
  EXPECT_EQ(refusal([&] { load_loop_hotkey(file(), taken, parse_hotkey("Alt+G")); }),
            "Choose a separate relisting loop shortcut.");
  EXPECT_EQ(load_loop_hotkey(file(), taken).label, "Ctrl+Alt+G");
}

TEST_F(ShortcutFileTest, SaveWritesTheGoldenLine) {
  const ActionHotkeys saved = save_action_hotkeys(file(), "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R",
                                                  "Ctrl+Alt+L", parse_hotkey("Alt+B"));
  EXPECT_EQ(read_file(file()), kDefaultFile);
  EXPECT_EQ(read_file(file()).size(), 92u);
  EXPECT_EQ(saved[1].keys, (std::vector<int>{17, 18, 88}));
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Settings.json"});
}

TEST_F(ShortcutFileTest, SaveStoresLabelsThatReadBackAsTheSameShortcuts) {
  write_file(file(), R"({"toggle": "F1", "stop": "F2", "theme": "dark"})");
  const ActionHotkeys saved =
      save_action_hotkeys(file(), "shift+ctrl+1", " alt + f9 ", "ALT+P", "k", std::nullopt);
  EXPECT_EQ(read_file(file()),
            R"({"toggle": "Ctrl+Shift+1", "stop": "Alt+F9", "reopen": "Alt+P", "loop": "K"})");
  EXPECT_EQ(load_action_hotkeys(file()), saved);
}

TEST_F(ShortcutFileTest, SaveWithoutLoopCarriesTheStoredTextUnchanged) {
  struct Case {
    std::string before;
    std::string loop_member;
  };
  const Case cases[] = {
      {R"({"loop": "not a shortcut"})", R"(, "loop": "not a shortcut")"},
      {R"({"loop": "ctrl+alt+z"})", R"(, "loop": "ctrl+alt+z")"},
      {"{\"loop\": \"caf\xC3\xA9\"}", R"(, "loop": "caf\u00e9")"},
      {R"({"loop": 7})", ""},
      {R"({"loop": null})", ""},
      {R"({"toggle": "F1"})", ""},
      {R"(["loop"])", ""},
      {"{\"loop\": \"Ctrl+K\"" + std::string(kShortcutFileMaxBytes, ' ') + "}", ""},
  };
  for (const Case& c : cases) {
    write_file(file(), c.before);
    save_action_hotkeys(file(), "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
    EXPECT_EQ(read_file(file()), R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", )"
                                 R"("reopen": "Ctrl+Alt+R")" +
                                     c.loop_member + "}")
        << c.before;
  }
  std::filesystem::remove(file());
  save_action_hotkeys(file(), "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
  EXPECT_EQ(read_file(file()),
            R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "reopen": "Ctrl+Alt+R"})");
}

TEST_F(ShortcutFileTest, ACarriedLoopThatWouldOutgrowTheReadersIsLeftOut) {
  // 700 two-byte characters fit the readers' limit as stored but not once escaped as \u00e9.
  std::string loop;
  for (int i = 0; i < 700; ++i) loop += "\xC3\xA9";
  write_file(file(), "{\"loop\": \"" + loop + "\"}");
  save_action_hotkeys(file(), "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
  EXPECT_EQ(read_file(file()),
            R"({"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "reopen": "Ctrl+Alt+R"})");
  EXPECT_EQ(labels(load_action_hotkeys(file())),
            (std::vector<std::string>{"Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R"}));
}

TEST_F(ShortcutFileTest, RefusedSavesTouchNothing) {
  write_file(file(), kDefaultFile);
  struct Case {
    std::string reopen;
    std::optional<std::string_view> loop;
    std::optional<Hotkey> pickup;
    const char* message;
  };
  const Case cases[] = {
      {"Shift+S", std::nullopt, std::nullopt,
       "Close & reopen must use a different main key from Start and Emergency stop."},
      {"Ctrl+Alt+R", "", std::nullopt,
       "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."},
      {"Ctrl+Alt+R", "Shift+B", parse_hotkey("Alt+B"),
       "Relisting loop needs a different main key from the other shortcuts and Z."},
      {"Ctrl+Alt+R", "Ctrl+Alt+Z", std::nullopt,
       "Relisting loop needs a different main key from the other shortcuts and Z."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] {
                save_action_hotkeys(file(), "Ctrl+Alt+S", "Ctrl+Alt+X", c.reopen, c.loop, c.pickup);
              }),
              c.message)
        << c.reopen;
  }
  EXPECT_EQ(refusal([&] { save_action_hotkeys(file(), "Ctrl+Alt+X", "Alt+X", "Ctrl+"); }),
            "Choose shortcuts that do not overlap for start/stop and emergency stop.");
  EXPECT_EQ(read_file(file()), kDefaultFile);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Settings.json"});
}

TEST_F(ShortcutFileTest, AFailingReplaceLeavesNoTemporaryFile) {
  std::filesystem::create_directories(file() / "kept");
  EXPECT_THROW(save_action_hotkeys(file(), "Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R", "Ctrl+Alt+L"),
               OsError);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"Varnlo Settings.json"});
  EXPECT_TRUE(std::filesystem::is_directory(file() / "kept"));

  EXPECT_THROW(save_action_hotkeys(dir_ / "missing" / "Varnlo Settings.json", "Ctrl+Alt+S",
                                   "Ctrl+Alt+X", "Ctrl+Alt+R"),
               OsError);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace varn
