// Global keyboard shortcuts: the grammar of their texts ("Ctrl+Alt+S"), the parsed form the rest
// of the program works with, the rules that keep shortcuts apart, and the tests that say whether a
// shortcut is held at this moment. Everything here is a pure function over the constant tables of
// settings/constants.h.
//
//   Hotkey h = parse_hotkey("shift + ctrl + 1");   // label "Ctrl+Shift+1", keys 17, 16, 49
//   auto [toggle, stop] = hotkey_pair("Ctrl+Alt+S", "Ctrl+Alt+X");
//   ActionHotkeys actions = action_hotkeys("Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
//   Hotkey loop = loop_hotkey("Ctrl+Alt+L", actions, parse_hotkey("Alt+B"));
//   if (held(desktop, stop.keys)) return;              // any object with pressed(int)
//   if (held_exact([&](int vk) { return desktop.pressed(vk); }, loop.keys)) return;
//
// Refusals are varn::ValueError whose what() is the sentence to show the player.
#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace varn {

// A parsed shortcut: its canonical label and its virtual-key codes, the modifiers first in the
// order Ctrl, Alt, Shift, the main key last. 1 to 4 codes, none twice.
struct Hotkey {
  std::string label;
  std::vector<int> keys;

  // The last code. Shortcuts are kept apart by their main keys.
  int main_key() const { return keys.back(); }

  friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// Start / stop, Emergency stop and Close & reopen, always together and in this order.
using ActionHotkeys = std::array<Hotkey, 3>;

// The label and codes of a shortcut text. Parts are split at "+", trimmed of Unicode white space
// and upper-cased with the full Unicode mapping; modifiers may be typed in any order. Throws
// ValueError with one of:
//   "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys."   (empty or repeated part)
//   "Put Ctrl, Alt or Shift before one letter, digit, F1–F12, Space or Esc."
//   "Choose a letter, digit, F1–F12, Space or Esc."
Hotkey parse_hotkey(std::string_view text);

// The text form of a shortcut value read from a settings file: a string as it is, an integer in
// decimal (so 7 reads as the digit key), any other value as a text the parser refuses.
std::string hotkey_text(const Json& value);

// The Start / stop and Emergency stop shortcuts, parsed. The toggle is parsed (and refused) first;
// then neither key set may contain the other: "Choose shortcuts that do not overlap for
// start/stop and emergency stop."
std::pair<Hotkey, Hotkey> hotkey_pair(std::string_view toggle, std::string_view stop);

// The action shortcuts, parsed and checked: the pair as hotkey_pair, then the Close & reopen text,
// whose main key must differ from both: "Close & reopen must use a different main key from Start
// and Emergency stop."
ActionHotkeys action_hotkeys(std::string_view toggle, std::string_view stop,
                             std::string_view reopen);

// The label of the first Close & reopen candidate (Ctrl+Alt+R, Ctrl+Alt+O, Alt+B) that
// action_hotkeys accepts beside `toggle` and `stop`; otherwise "Choose a separate shortcut for
// Close & reopen." Only these two shortcuts are consulted.
std::string default_reopen_shortcut(std::string_view toggle, std::string_view stop);

// True when the key set of one shortcut contains the other's, equal sets included: what keeps
// Start / stop apart from Emergency stop, and the pickup shortcut apart from the others.
bool key_sets_nest(const Hotkey& a, const Hotkey& b);

// The relisting-loop shortcut, parsed: its main key must differ from those of `hotkeys` and of
// `pickup`, and it may not use Z: "Relisting loop needs a different main key from the other
// shortcuts and Z."
Hotkey loop_hotkey(std::string_view shortcut, std::span<const Hotkey> hotkeys,
                   const std::optional<Hotkey>& pickup = std::nullopt);

// Answers whether the key with this virtual-key code is down now.
using KeyState = std::function<bool(int)>;

// True when every code of `keys` is down. Codes are asked in order and asking stops at the first
// that is up. `keys` is a parsed shortcut's code list (never empty). Errors of `pressed` pass
// through.
bool held(const KeyState& pressed, std::span<const int> keys);

// held, and none of the three modifiers outside `keys` down (asked only after held succeeded, in
// the order Ctrl, Alt, Shift, stopping at the first found down). Other keys held at the same time
// do not matter.
bool held_exact(const KeyState& pressed, std::span<const int> keys);

// The same tests against any object with `bool pressed(int)`, such as the desktop.
template <class Desktop>
requires requires(Desktop& d, int vk) {
  { d.pressed(vk) } -> std::convertible_to<bool>;
}
bool held(Desktop& desktop, std::span<const int> keys) {
  return held(KeyState([&desktop](int vk) -> bool { return desktop.pressed(vk); }), keys);
}

template <class Desktop>
requires requires(Desktop& d, int vk) {
  { d.pressed(vk) } -> std::convertible_to<bool>;
}
bool held_exact(Desktop& desktop, std::span<const int> keys) {
  return held_exact(KeyState([&desktop](int vk) -> bool { return desktop.pressed(vk); }), keys);
}

// The full Unicode upper-case mapping of `text` (one code point may become several, as ß becomes
// SS), without locale rules. Reads the generated tables of case_table.h (tools/casegen).
std::u32string to_upper_full(std::u32string_view text);

}  // namespace varn
