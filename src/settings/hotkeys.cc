#include "settings/hotkeys.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/error.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "settings/case_table.h"
#include "settings/constants.h"

namespace varn {
namespace {

constexpr const char* kDuplicateKeys =
    "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys.";
constexpr const char* kModifierOrder =
    "Put Ctrl, Alt or Shift before one letter, digit, F1–F12, Space or Esc.";
constexpr const char* kKeyChoice = "Choose a letter, digit, F1–F12, Space or Esc.";
constexpr const char* kOverlap =
    "Choose shortcuts that do not overlap for start/stop and emergency stop.";
constexpr const char* kReopenMainKey =
    "Close & reopen must use a different main key from Start and Emergency stop.";
constexpr const char* kNoReopen = "Choose a separate shortcut for Close & reopen.";
constexpr const char* kLoopMainKey =
    "Relisting loop needs a different main key from the other shortcuts and Z.";

// Appends the upper case of `c`: ASCII directly, then the several-code-point cases, then the
// ranges; a code point in none of them is its own upper case.
void append_upper(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(c >= U'a' && c <= U'z' ? c - 0x20 : c);
    return;
  }
  const auto specials = case_table::upper_specials();
  const auto special = std::lower_bound(
      specials.begin(), specials.end(), c,
      [](const case_table::UpperSpecial& s, char32_t v) { return s.code_point < v; });
  if (special != specials.end() && special->code_point == c) {
    for (char32_t u : special->upper) {
      if (u != 0) out.push_back(u);
    }
    return;
  }
  const auto ranges = case_table::upper_ranges();
  auto range =
      std::upper_bound(ranges.begin(), ranges.end(), c,
                       [](char32_t v, const case_table::UpperRange& r) { return v < r.first; });
  if (range != ranges.begin()) {
    --range;
    if (c <= range->last && (c - range->first) % range->stride == 0) {
      out.push_back(static_cast<char32_t>(static_cast<std::int32_t>(c) + range->delta));
      return;
    }
  }
  out.push_back(c);
}

// One "+"-separated part, trimmed and upper-cased. A part that is not valid UTF-8 keeps its bytes:
// it can match no key name, and only an identical part counts as its duplicate.
std::string normalise_part(std::string_view part) {
  auto cps = decode_utf8(part);
  if (!cps) return std::string(part);
  return encode_utf8(to_upper_full(trim_white_space(*cps)));
}

// Title case of a modifier name as labels write it: "CTRL" -> "Ctrl".
std::string title_case(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 1; i < out.size(); ++i) {
    out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

std::string main_key_label(std::string_view name) {
  if (name == "ESC") return "Esc";
  if (name == "SPACE") return "Space";
  return std::string(name);
}

}  // namespace

Hotkey parse_hotkey(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    parts.push_back(normalise_part(text.substr(start, plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }

  std::set<std::string> seen;
  for (const std::string& part : parts) {
    if (part.empty() || !seen.insert(part).second) throw ValueError(kDuplicateKeys);
  }

  const std::string& base = parts.back();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!modifier_code(parts[i])) throw ValueError(kModifierOrder);
  }

  int base_code = 0;
  if (auto special = special_key_code(base)) {
    base_code = *special;
  } else if (base.size() == 1 && kCharacterKeys.find(base[0]) != std::string_view::npos) {
    base_code = static_cast<unsigned char>(base[0]);
  } else {
    throw ValueError(kKeyChoice);
  }

  Hotkey hotkey;
  for (const KeyName& modifier : MODIFIERS) {
    if (std::find(parts.begin(), parts.end() - 1, modifier.name) != parts.end() - 1) {
      hotkey.label += title_case(modifier.name);
      hotkey.label += '+';
      hotkey.keys.push_back(modifier.code);
    }
  }
  hotkey.label += main_key_label(base);
  hotkey.keys.push_back(base_code);
  return hotkey;
}

std::string hotkey_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return int_text(value.get<std::int64_t>());
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  // Everything else (booleans, null, reals, lists, objects) becomes its JSON text, which names no
  // key the parser accepts: a list or object text ends in "]" or "}".
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool key_sets_nest(const Hotkey& a, const Hotkey& b) {
  const std::set<int> x(a.keys.begin(), a.keys.end());
  const std::set<int> y(b.keys.begin(), b.keys.end());
  return std::includes(x.begin(), x.end(), y.begin(), y.end()) ||
         std::includes(y.begin(), y.end(), x.begin(), x.end());
}

std::pair<Hotkey, Hotkey> hotkey_pair(std::string_view toggle, std::string_view stop) {
  Hotkey parsed_toggle = parse_hotkey(toggle);
  Hotkey parsed_stop = parse_hotkey(stop);
  if (key_sets_nest(parsed_toggle, parsed_stop)) throw ValueError(kOverlap);
  return {std::move(parsed_toggle), std::move(parsed_stop)};
}

ActionHotkeys action_hotkeys(std::string_view toggle, std::string_view stop,
                             std::string_view reopen) {
  auto [parsed_toggle, parsed_stop] = hotkey_pair(toggle, stop);
  Hotkey parsed_reopen = parse_hotkey(reopen);
  if (parsed_reopen.main_key() == parsed_toggle.main_key() ||
      parsed_reopen.main_key() == parsed_stop.main_key()) {
    throw ValueError(kReopenMainKey);
  }
  return {std::move(parsed_toggle), std::move(parsed_stop), std::move(parsed_reopen)};
}

std::string default_reopen_shortcut(std::string_view toggle, std::string_view stop) {
  for (std::string_view candidate : kReopenShortcutCandidates) {
    try {
      return action_hotkeys(toggle, stop, candidate)[2].label;
    } catch (const ValueError&) {
      // This candidate clashes (or the pair itself is refused): try the next one.
    }
  }
  throw ValueError(kNoReopen);
}

Hotkey loop_hotkey(std::string_view shortcut, std::span<const Hotkey> hotkeys,
                   const std::optional<Hotkey>& pickup) {
  Hotkey loop = parse_hotkey(shortcut);
  const int main = loop.main_key();
  bool clash = std::find(loop.keys.begin(), loop.keys.end(), kPickupKey) != loop.keys.end();
  for (const Hotkey& other : hotkeys) clash = clash || other.main_key() == main;
  if (pickup) clash = clash || pickup->main_key() == main;
  if (clash) throw ValueError(kLoopMainKey);
  return loop;
}

bool held(const KeyState& pressed, std::span<const int> keys) {
  for (int key : keys) {
    if (!pressed(key)) return false;
  }
  return true;
}

bool held_exact(const KeyState& pressed, std::span<const int> keys) {
  if (!held(pressed, keys)) return false;
  for (const KeyName& modifier : MODIFIERS) {
    if (std::find(keys.begin(), keys.end(), modifier.code) != keys.end()) continue;
    if (pressed(modifier.code)) return false;
  }
  return true;
}

std::u32string to_upper_full(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) append_upper(c, out);
  return out;
}

}  // namespace varn
