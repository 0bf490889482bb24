#include "settings/hotkeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "settings/constants.h"
#include "support/refusal.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using testing::refusal;

constexpr const char* kDuplicate = "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys.";
constexpr const char* kOrder =
    "Put Ctrl, Alt or Shift before one letter, digit, F1–F12, Space or Esc.";
constexpr const char* kChoice = "Choose a letter, digit, F1–F12, Space or Esc.";
constexpr const char* kOverlap =
    "Choose shortcuts that do not overlap for start/stop and emergency stop.";
constexpr const char* kReopen =
    "Close & reopen must use a different main key from Start and Emergency stop.";
constexpr const char* kNoReopen = "Choose a separate shortcut for Close & reopen.";
constexpr const char* kLoop =
    "Relisting loop needs a different main key from the other shortcuts and Z.";

TEST(ParseHotkey, CanonicalLabelsAndCodes) {
  struct Case {
    std::string text, label;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"ctrl + alt + s", "Ctrl+Alt+S", {17, 18, 83}},
      {"Shift+Ctrl+1", "Ctrl+Shift+1", {17, 16, 49}},
      {"Shift+Alt+Ctrl+K", "Ctrl+Alt+Shift+K", {17, 18, 16, 75}},
      {"alt+space", "Alt+Space", {18, 32}},
      {"esc", "Esc", {27}},
      {"f6", "F6", {117}},
      {"F12", "F12", {123}},
      {"S", "S", {83}},
      {"\u00A0ctrl\t+\u3000x ", "Ctrl+X", {17, 88}},  // Unicode white space at part ends
      {"ſhift+ı", "Shift+I", {16, 73}},               // full case mapping: ſ -> S, ı -> I
  };
  for (const Case& c : cases) {
    const Hotkey h = parse_hotkey(c.text);
    EXPECT_EQ(h.label, c.label) << c.text;
    EXPECT_EQ(h.keys, c.keys) << c.text;
  }
}

TEST(ParseHotkey, RefusalsInStepOrder) {
  const std::map<std::string, std::vector<std::string>> cases = {
      {kDuplicate,
       {"", "+", "Ctrl+", "Ctrl++S", "S+s", "Alt+alt+X", "Ctrl++", "S+ſ", "\u00E9+\u00C9", " + S"}},
      {kOrder, {"S+Ctrl", "Control+S", "Ctrl+A+B", "Ctrl+Al t+S", "\xFF+S"}},
      {kChoice,
       {"Ctrl", "Ctrl+Shift", "Ctrl+F13", "Ctrl+F0", "Ctrl+Enter", "Ctrl+Escape", "Ctrl+\u00E9",
        "Ctrl+\u00DF", "Ctrl+S S", "Ctrl+\xFF", "F01"}},
  };
  for (const auto& [message, texts] : cases) {
    for (const std::string& text : texts) {
      EXPECT_EQ(refusal([&] { parse_hotkey(text); }), message) << text;
    }
  }
}

TEST(ParseHotkey, FileValuesTakeTheirTextForm) {
  EXPECT_THAT(parse_hotkey(hotkey_text(Json(7))).keys, ElementsAre(55));
  EXPECT_EQ(parse_hotkey(hotkey_text(Json(7))).label, "7");
  EXPECT_EQ(parse_hotkey(hotkey_text(Json("Ctrl+Alt+L"))).label, "Ctrl+Alt+L");
  for (const Json& value :
       {Json(true), Json(false), Json(nullptr), Json(7.0), Json(2.5), Json(10), Json(-1),
        Json::array({"Ctrl", "S"}), Json::array({"Ctrl+S"}), Json::object({{"a", "Ctrl+S"}})}) {
    EXPECT_NE(refusal([&] { parse_hotkey(hotkey_text(value)); }), "(accepted)") << value.dump();
  }
  EXPECT_EQ(refusal([&] { parse_hotkey(hotkey_text(Json(true))); }), kChoice);
}

// Every subset of modifiers with every main key, typed in lower case and reversed modifier order,
// parses to the canonical label, and the label parses back to itself.
TEST(ParseHotkey, EveryModifierSubsetWithEveryKeyRoundTrips) {
  std::vector<std::pair<std::string, int>> keys;  // (typed name, code)
  for (char c : kCharacterKeys) keys.emplace_back(std::string(1, c), c);
  for (const KeyName& k : SPECIAL_KEYS) keys.emplace_back(std::string(k.name), k.code);
  ASSERT_EQ(keys.size(), 50u);
  int checked = 0;
  for (int mask = 0; mask < 8; ++mask) {
    for (const auto& [name, code] : keys) {
      std::string typed, label;
      std::vector<int> codes;
      for (int i = 2; i >= 0; --i) {
        if (mask & (1 << i)) typed += std::string(MODIFIERS[i].name) + "+";
      }
      for (int i = 0; i < 3; ++i) {
        if (!(mask & (1 << i))) continue;
        std::string title(MODIFIERS[i].name);
        for (std::size_t j = 1; j < title.size(); ++j) title[j] = char(title[j] - 'A' + 'a');
        label += title + "+";
        codes.push_back(MODIFIERS[i].code);
      }
      std::string lower = typed + name;
      for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
      label += name == "ESC" ? "Esc" : name == "SPACE" ? "Space" : name;
      codes.push_back(code);

      const Hotkey h = parse_hotkey(lower);
      ASSERT_EQ(h.label, label) << lower;
      ASSERT_EQ(h.keys, codes) << lower;
      ASSERT_EQ(parse_hotkey(h.label), h) << h.label;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 400);
}

TEST(UpperFull, MapsOneToManyAndLeavesOthers) {
  EXPECT_EQ(to_upper_full(U"stra\u00DFe"), U"STRASSE");
  EXPECT_EQ(to_upper_full(U"\uFB01x"), U"FIX");                // ligature fi
  EXPECT_EQ(to_upper_full(U"\u0390"), U"\u0399\u0308\u0301");  // three code points
  EXPECT_EQ(to_upper_full(U"\u0101\u0103\u00E9\u044F"), U"\u0100\u0102\u00C9\u042F");
  EXPECT_EQ(to_upper_full(U"\U00010428"), U"\U00010400");        // Deseret, above U+FFFF
  EXPECT_EQ(to_upper_full(U"\u212A1\u0130"), U"\u212A1\u0130");  // already upper or none
}

TEST(HotkeyPair, RefusesContainedKeySets) {
  struct Case {
    const char* toggle;
    const char* stop;
    std::string result;
  };
  const Case cases[] = {
      {"Ctrl+Alt+S", "Ctrl+Alt+X", "(accepted)"},
      {"Ctrl+S", "Alt+S", "(accepted)"},  // shared main key, neither set holds the other
      {"Ctrl+Alt+S", "ctrl+alt+s", kOverlap},
      {"F6", "Ctrl+F6", kOverlap},
      {"Ctrl+Alt+X", "Alt+X", kOverlap},
      {"Ctrl+", "Nonsense+", kDuplicate},  // the toggle's error, stop not looked at
      {"Ctrl+Alt+S", "Ctrl", kChoice},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] { hotkey_pair(c.toggle, c.stop); }), c.result)
        << c.toggle << " / " << c.stop;
  }
  const auto [toggle, stop] = hotkey_pair("Ctrl+Alt+S", "Ctrl+Alt+X");
  EXPECT_EQ(toggle.label, "Ctrl+Alt+S");
  EXPECT_THAT(stop.keys, ElementsAre(17, 18, 88));
}

// A key board whose state tests set, recording every question in order.
struct Keyboard {
  std::set<int> down;
  std::vector<int> asked;
  bool pressed(int vk) {
    asked.push_back(vk);
    return down.count(vk) > 0;
  }
};

TEST(Held, AsksInOrderAndStopsAtTheFirstKeyUp) {
  Keyboard kb{{17, 16, 82}, {}};
  const std::vector<int> ctrl_alt_r{17, 18, 82};
  EXPECT_FALSE(held(kb, ctrl_alt_r));
  EXPECT_THAT(kb.asked, ElementsAre(17, 18));

  kb.asked.clear();
  const std::vector<int> ctrl_r{17, 82};
  EXPECT_TRUE(held(kb, ctrl_r));
  EXPECT_THAT(kb.asked, ElementsAre(17, 82));
}

TEST(HeldExact, ExtraModifiersAreAskedAfterwardsInTableOrder) {
  Keyboard kb{{17, 16, 82}, {}};  // Ctrl, Shift and R down, Alt up
  const std::vector<int> ctrl_r{17, 82};
  EXPECT_FALSE(held_exact(kb, ctrl_r));
  EXPECT_THAT(kb.asked, ElementsAre(17, 82, 18, 16));  // Ctrl skipped, Alt up, Shift found down

  const std::vector<int> ctrl_shift_r{17, 16, 82};
  EXPECT_TRUE(held(kb, ctrl_shift_r));
  kb.asked.clear();
  EXPECT_TRUE(held_exact(kb, ctrl_shift_r));
  EXPECT_THAT(kb.asked, ElementsAre(17, 16, 82, 18));

  kb.asked.clear();
  const std::vector<int> alt_r{18, 82};
  EXPECT_FALSE(held_exact(kb, alt_r));
  EXPECT_THAT(kb.asked, ElementsAre(18));  // held failed: no modifier asked

  Keyboard letters{{82, 65}, {}};  // R and another letter, no modifier
  const std::vector<int> r{82};
  EXPECT_TRUE(held_exact(letters, r));
}

TEST(Held, TakesAKeyStateCallableAndPassesItsErrorsOn) {
  const std::vector<int> keys{17, 18, 88};
  EXPECT_TRUE(held([](int) { return true; }, keys));
  EXPECT_TRUE(held_exact([](int vk) { return vk != 16; }, std::vector<int>{17, 18, 88}));
  EXPECT_THROW(held([](int) -> bool { throw OsError("Cannot read the keyboard state."); }, keys),
               OsError);
}

TEST(ActionHotkeys, RulesInTheirOrder) {
  const ActionHotkeys a = action_hotkeys("Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
  EXPECT_THAT(a[0].keys, ElementsAre(17, 18, 83));
  EXPECT_THAT(a[1].keys, ElementsAre(17, 18, 88));
  EXPECT_THAT(a[2].keys, ElementsAre(17, 18, 82));

  struct Case {
    const char* toggle;
    const char* stop;
    const char* reopen;
    std::string result;
  };
  const Case cases[] = {
      {"Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+S", kReopen},
      {"Ctrl+Alt+S", "Ctrl+Alt+X", "Alt+X", kReopen},
      {"Ctrl+Alt+S", "Ctrl+Alt+X", "Shift+S", kReopen},   // modifiers play no part
      {"Ctrl+Alt+S", "Ctrl+Alt+S", "Ctrl+", kOverlap},    // the pair is judged first
      {"Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+", kDuplicate},  // then the reopen grammar
      {"S+Ctrl", "Ctrl+Alt+X", "Ctrl+Alt+R", kOrder},
      {"Ctrl+Alt+S", "Esc", "Space", "(accepted)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] { action_hotkeys(c.toggle, c.stop, c.reopen); }), c.result)
        << c.toggle << " / " << c.stop << " / " << c.reopen;
  }
}

TEST(DefaultReopenShortcut, FirstCandidateThatFits) {
  EXPECT_EQ(default_reopen_shortcut("Ctrl+Alt+S", "Ctrl+Alt+X"), "Ctrl+Alt+R");
  EXPECT_EQ(default_reopen_shortcut("Ctrl+R", "Ctrl+Alt+X"), "Ctrl+Alt+O");
  EXPECT_EQ(default_reopen_shortcut("Ctrl+R", "Ctrl+O"), "Alt+B");
  EXPECT_EQ(default_reopen_shortcut("Ctrl+Alt+R", "Ctrl+Alt+O"), "Alt+B");
  // A refused pair makes every candidate fail: only the function's own sentence is reported.
  EXPECT_EQ(refusal([] { default_reopen_shortcut("", "Ctrl+Alt+X"); }), kNoReopen);
  EXPECT_EQ(refusal([] { default_reopen_shortcut("F6", "Ctrl+F6"); }), kNoReopen);
}

TEST(LoopHotkey, KeepsItsMainKeyApartAndNeverUsesZ) {
  const ActionHotkeys actions = action_hotkeys("Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
  const Hotkey pickup = parse_hotkey("Alt+B");
  EXPECT_THAT(loop_hotkey("Ctrl+Alt+L", actions, pickup).keys, ElementsAre(17, 18, 76));
  EXPECT_EQ(loop_hotkey("Shift+B", actions).label, "Shift+B");  // no pickup shortcut given

  struct Case {
    const char* shortcut;
    bool with_pickup;
    std::string result;
  };
  const Case cases[] = {
      {"Z", false, kLoop},
      {"Ctrl+Alt+Z", false, kLoop},
      {"Shift+B", true, kLoop},
      {"Ctrl+Alt+S", false, kLoop},
      {"S", false, kLoop},
      {"Shift+R", false, kLoop},
      {"Ctrl+Alt+", true, kDuplicate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal([&] {
                loop_hotkey(c.shortcut, actions,
                            c.with_pickup ? std::optional<Hotkey>(pickup) : std::nullopt);
              }),
              c.result)
        << c.shortcut;
  }
  EXPECT_EQ(refusal([] { loop_hotkey("Z", {}); }), kLoop);  // whatever else is given
}

}  // namespace
}  // namespace varn
