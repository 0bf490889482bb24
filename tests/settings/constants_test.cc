#include "settings/constants.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "settings/hotkeys.h"
#include "settings/target.h"

namespace varn {
namespace {

using ::testing::ElementsAre;

TEST(Constants, KeyTablesInTheirOrder) {
  std::vector<std::pair<std::string, int>> modifiers, special;
  for (const KeyName& k : MODIFIERS) modifiers.emplace_back(k.name, k.code);
  for (const KeyName& k : SPECIAL_KEYS) special.emplace_back(k.name, k.code);
  EXPECT_THAT(modifiers, ElementsAre(std::pair<std::string, int>{"CTRL", 17},
                                     std::pair<std::string, int>{"ALT", 18},
                                     std::pair<std::string, int>{"SHIFT", 16}));
  ASSERT_EQ(special.size(), 14u);
  EXPECT_EQ(special[0], (std::pair<std::string, int>{"ESC", 27}));
  EXPECT_EQ(special[1], (std::pair<std::string, int>{"SPACE", 32}));
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(special[n + 1], (std::pair<std::string, int>{"F" + std::to_string(n), 111 + n}));
  }
  static_assert(special_key_code("F12") == 123);
  for (const char* absent : {"F0", "F13", "f1", "Esc", "ENTER", "CTRL"}) {
    EXPECT_FALSE(special_key_code(absent)) << absent;
  }
}

TEST(Constants, DefaultShortcutsAndTheirUse) {
  EXPECT_THAT(parse_hotkey(DEFAULT_SHORTCUTS.second).keys, ElementsAre(17, 18, 88));
  EXPECT_EQ(parse_hotkey(DEFAULT_SHORTCUTS.first).label, "Ctrl+Alt+S");
  EXPECT_EQ(DEFAULT_REOPEN_SHORTCUT, "Ctrl+Alt+R");
  // Every built-in candidate is written as its own canonical label.
  for (std::string_view c : kReopenShortcutCandidates) EXPECT_EQ(parse_hotkey(c).label, c);
  for (std::string_view c : kLoopShortcutCandidates) EXPECT_EQ(parse_hotkey(c).label, c);
  EXPECT_EQ(kLoopShortcutCandidates.front(), "Ctrl+Alt+L");
  EXPECT_EQ(parse_hotkey(kPickupDefaults.shortcut).label, "Alt+B");
  EXPECT_EQ(kPickupDefaults.rate, 6.0);
  EXPECT_EQ(kChatDefaults.shortcut, "");
  EXPECT_EQ(kChatDefaults.interval, 10.0);
  EXPECT_THAT(LOOP_KEYS,
              ElementsAre("etc", "cash", "item", "open", "confirm_header", "confirm_ok"));
}

TEST(Target, ImmutableComparableHashable) {
  const Target a({0x1234, 77}, {300, 400}, {10, 20, 810, 620});
  const Target b({0x1234, 77}, {300, 400}, {10, 20, 810, 620});
  const Target moved({0x1234, 77}, {305, 400}, {15, 20, 815, 620});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, moved);
  EXPECT_NE(a, Target({0x1234, 78}, {300, 400}, {10, 20, 810, 620}));
  EXPECT_EQ(std::hash<Target>{}(a), std::hash<Target>{}(b));
  const std::unordered_set<Target> set{a, b, moved};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(a.rect().width(), 800);
  // Every field must be given, and none can be changed afterwards, even through a mutable Target:
  // the accessors hand out read-only views only. A Target is replaced whole.
  static_assert(!std::is_default_constructible_v<Target>);
  static_assert(
      std::is_same_v<decltype(std::declval<Target&>().identity()), const WindowIdentity&>);
  static_assert(std::is_same_v<decltype(std::declval<Target&>().point()), const Point&>);
  static_assert(std::is_same_v<decltype(std::declval<Target&>().rect()), const WindowRect&>);
  static_assert(std::is_copy_assignable_v<Target>);
}

}  // namespace
}  // namespace varn
