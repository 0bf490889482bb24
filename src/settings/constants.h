// The program-wide constant tables: the key names and Windows virtual-key codes in which shortcuts
// are written, the built-in shortcuts and their fallback candidates, the preference keys with
// their defaults, the pickup and chat defaults, and the keys of the relisting captures. They are
// compile-time constants, so nothing can change them after load and every reader sees one table.
//
//   for (const KeyName& m : MODIFIERS) if (desktop.pressed(m.code)) ++down;  // Ctrl, Alt, Shift
//   std::optional<int> f6 = special_key_code("F6");                        // 117
//   Hotkey stop = parse_hotkey(DEFAULT_SHORTCUTS.second);                  // 17, 18, 88
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace varn {

// A key name and its Windows virtual-key code (the code `DesktopApi::pressed` takes).
struct KeyName {
  std::string_view name;
  int code = 0;
};

// The modifiers in canonical order: Ctrl, Alt, Shift. This order (not the numeric one) is the
// order of every shortcut label and key-code list, and the three codes together are the set of
// modifier keys wherever a check asks whether any modifier is held.
inline constexpr std::array<KeyName, 3> MODIFIERS{{{"CTRL", 17}, {"ALT", 18}, {"SHIFT", 16}}};

namespace constants_internal {

// Storage for the names "F1" to "F12", made by rule so the table below can point into it.
struct FunctionKeyNames {
  char text[12][4] = {};
  std::size_t size[12] = {};
};

constexpr FunctionKeyNames make_function_key_names() {
  FunctionKeyNames names;
  for (int n = 1; n <= 12; ++n) {
    std::size_t i = 0;
    names.text[n - 1][i++] = 'F';
    if (n >= 10) names.text[n - 1][i++] = static_cast<char>('0' + n / 10);
    names.text[n - 1][i++] = static_cast<char>('0' + n % 10);
    names.size[n - 1] = i;
  }
  return names;
}

inline constexpr FunctionKeyNames kFunctionKeyNames = make_function_key_names();

constexpr std::array<KeyName, 14> make_special_keys() {
  std::array<KeyName, 14> keys{};
  keys[0] = {"ESC", 27};
  keys[1] = {"SPACE", 32};
  for (int n = 1; n <= 12; ++n) {
    keys[static_cast<std::size_t>(n) + 1] = {
        std::string_view(kFunctionKeyNames.text[n - 1], kFunctionKeyNames.size[n - 1]), 111 + n};
  }
  return keys;
}

}  // namespace constants_internal

// The main keys that are neither letters nor digits, upper-case names: ESC 27, SPACE 32, then F1
// to F12 as 112 to 123 (Fn is 111 + n). No other named key exists.
inline constexpr std::array<KeyName, 14> SPECIAL_KEYS = constants_internal::make_special_keys();

// The character main keys. A character key's virtual-key code is its own character code.
inline constexpr std::string_view kCharacterKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The code of an upper-case modifier or special-key name; nullopt for any other text.
constexpr std::optional<int> modifier_code(std::string_view name) {
  for (const KeyName& key : MODIFIERS) {
    if (key.name == name) return key.code;
  }
  return std::nullopt;
}

constexpr std::optional<int> special_key_code(std::string_view name) {
  for (const KeyName& key : SPECIAL_KEYS) {
    if (key.name == name) return key.code;
  }
  return std::nullopt;
}

// Z, the game's pickup key. No relisting-loop, pickup or chat shortcut may use it.
inline constexpr int kPickupKey = 90;

// (Start / stop, Emergency stop). A new click session takes the second one's codes (17, 18, 88)
// as its emergency-stop keys until the window hands it the stored shortcut.
inline constexpr std::pair<std::string_view, std::string_view> DEFAULT_SHORTCUTS{"Ctrl+Alt+S",
                                                                                 "Ctrl+Alt+X"};

// The first Close & reopen choice, and every choice in the order they are tried.
inline constexpr std::string_view DEFAULT_REOPEN_SHORTCUT = "Ctrl+Alt+R";
inline constexpr std::array<std::string_view, 3> kReopenShortcutCandidates{DEFAULT_REOPEN_SHORTCUT,
                                                                           "Ctrl+Alt+O", "Alt+B"};

// The relisting-loop choices tried when no stored loop shortcut fits, in order.
inline constexpr std::array<std::string_view, 6> kLoopShortcutCandidates{
    "Ctrl+Alt+L", "Ctrl+Alt+K", "Ctrl+Alt+J", "Ctrl+Alt+Y", "Ctrl+Alt+T", "Ctrl+Alt+G"};

// One preference key and its default: text (held as the page field's text) or a switch.
struct PreferenceDefault {
  std::string_view key;
  std::variant<std::string_view, bool> value;
};

// The complete key set of the preferences record, in the order the record is written.
inline constexpr std::array<PreferenceDefault, 8> PREFERENCE_DEFAULTS{{
    {"rate", std::string_view("3")},
    {"seconds", std::string_view("20")},
    {"confirm_enter", true},
    {"until_success", false},
    {"auto_enabled", false},
    {"retry_enabled", false},
    {"store_name", std::string_view("S")},
    {"close_escape", false},
}};

// Defaults of the pickup file: Alt+B toggles pickup, 6 presses of the pickup key per second.
struct PickupDefaults {
  std::string_view shortcut;
  double rate = 0;
};
inline constexpr PickupDefaults kPickupDefaults{"Alt+B", 6.0};

// Defaults of the chat file: no toggle shortcut (chat repeat stays off until one is saved), 10
// seconds between repeated messages.
struct ChatDefaults {
  std::string_view shortcut;
  double interval = 0;
};
inline constexpr ChatDefaults kChatDefaults{"", 10.0};

// The keys of the relisting captures. Only membership is tested.
inline constexpr std::array<std::string_view, 6> LOOP_KEYS{"etc",  "cash",           "item",
                                                           "open", "confirm_header", "confirm_ok"};

}  // namespace varn
