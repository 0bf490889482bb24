// The settings of the two repeat modes and their files: pickup presses the game's pickup key Z at
// a rate ("Varnlo Pickup.json"), chat repeat replays chat history at an interval ("Varnlo
// Chat.json"). The validators return the normalised record or throw the sentence for the player;
// the readers never fail and fall back to the defaults whole; one writer serves both files.
//
//   PickupSettings p = pickup_settings("alt+b", "6", actions);   // {"Alt+B", 6.0}
//   ChatSettings c = chat_settings("", 10);                       // no shortcut, 10 s
//   write_pickup_settings(folder / "Varnlo Pickup.json", p);
//   // {"shortcut": "Alt+B", "rate": 6.0}
//   PickupSettings stored = read_pickup_settings(folder / "Varnlo Pickup.json");
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "settings/constants.h"  // kPickupKey
#include "settings/hotkeys.h"

namespace varn {

// The largest pickup or chat file that is read.
inline constexpr std::size_t kPickupChatMaxBytes = 4096;

// {shortcut: a parsed shortcut's label, rate: presses of Z per second, 1-20}.
struct PickupSettings {
  std::string shortcut;
  double rate = 0;
  friend bool operator==(const PickupSettings&, const PickupSettings&) = default;
};

// {shortcut: a parsed shortcut's label, or empty for no chat shortcut; interval: seconds between
// messages, 1-300}.
struct ChatSettings {
  std::string shortcut;
  double interval = 0;
  friend bool operator==(const ChatSettings&, const ChatSettings&) = default;
};

// Fresh copies of the built-in defaults: {"Alt+B", 6.0} and {"", 10.0}.
PickupSettings pickup_defaults();
ChatSettings chat_defaults();

// The pickup record for `shortcut` and `rate` (a number, a boolean counting as 1 or 0, or a text
// holding a number) beside `hotkeys`. Checks in this order, throwing at the first failure: the
// parse_hotkey errors; a bare F1-F12 unless `allow_legacy_function_key`; the rate's conversion
// (ValueError for a text that is no number, TypeError for a value of another kind); the rate 1-20;
// Z in any of `hotkeys` or in the pickup shortcut; a key set containing or contained in one of
// `hotkeys`.
PickupSettings pickup_settings(std::string_view shortcut, const Json& rate,
                               std::span<const Hotkey> hotkeys = {},
                               bool allow_legacy_function_key = false);

// The chat record for `shortcut` (text; empty or blank for no shortcut) and `interval` beside the
// present entries of `hotkeys`. Unlike pickup_settings the interval is checked first: a boolean,
// its conversion, 1-300; then a shortcut that is not text, the parse_hotkey errors, a shortcut
// without modifier or with Enter, Up, Down or Z, and a main key shared with one of `hotkeys`.
ChatSettings chat_settings(const Json& shortcut, const Json& interval,
                           std::span<const std::optional<Hotkey>> hotkeys = {});

// The validated content of the file, checked by itself (no other shortcuts; the pickup reader
// allows a stored bare function key), or the defaults whole when it is missing, unreadable,
// larger than 4096 bytes, not an object of exactly its two keys, or refused. Never throws.
PickupSettings read_pickup_settings(const std::filesystem::path& path);
ChatSettings read_chat_settings(const std::filesystem::path& path);

// The one-line file text: {"shortcut": "Alt+B", "rate": 6.0} / {"shortcut": "", "interval": 10.0}.
std::string pickup_settings_text(const PickupSettings& value);
std::string chat_settings_text(const ChatSettings& value);

// Replaces the file at `path` with the record's text through a ".varn-pickup-" temporary file in
// the same folder (both files use this writer). Writes what a validator returned, unchecked; OS
// errors reach the caller after the temporary file is gone.
void write_pickup_settings(const std::filesystem::path& path, const PickupSettings& value);
void write_pickup_settings(const std::filesystem::path& path, const ChatSettings& value);

}  // namespace varn
