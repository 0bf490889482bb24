#include "settings/pickup_chat.h"

#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/unicode.h"
#include "settings/constants.h"

namespace varn {

namespace {

constexpr std::string_view kTempPrefix = ".varn-pickup-";
constexpr int kFirstFunctionKey = 112;  // F1
constexpr int kLastFunctionKey = 123;   // F12
constexpr int kEnterKey = 13;
constexpr int kUpKey = 38;
constexpr int kDownKey = 40;

// A number, or a text holding one. Booleans reach here only for the rate, where they count as 1
// and 0. A text that is no number gets parse_number's ValueError; other kinds a TypeError.
double number_of(const Json& value, const char* kind_message) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (auto n = as_number(value)) return *n;
  if (value.is_string()) return parse_number(value.get_ref<const std::string&>());
  throw TypeError(kind_message);
}

bool has_key(const Hotkey& h, int code) {
  return std::find(h.keys.begin(), h.keys.end(), code) != h.keys.end();
}

}  // namespace

PickupSettings pickup_defaults() {
  return {std::string(kPickupDefaults.shortcut), kPickupDefaults.rate};
}

ChatSettings chat_defaults() {
  return {std::string(kChatDefaults.shortcut), kChatDefaults.interval};
}

PickupSettings pickup_settings(std::string_view shortcut, const Json& rate,
                               std::span<const Hotkey> hotkeys, bool allow_legacy_function_key) {
  const Hotkey pickup = parse_hotkey(shortcut);
  if (pickup.keys.size() == 1 && pickup.keys[0] >= kFirstFunctionKey &&
      pickup.keys[0] <= kLastFunctionKey && !allow_legacy_function_key) {
    throw ValueError(
        "Bare function keys can toggle laptop controls. Use Alt+B for pickup instead.");
  }
  const double speed = number_of(rate, "Pickup speed must be a number.");
  if (!std::isfinite(speed) || speed < 1 || speed > 20) {
    throw ValueError("Pickup speed must be 1–20 presses per second.");
  }
  if (has_key(pickup, kPickupKey) ||
      std::any_of(hotkeys.begin(), hotkeys.end(),
                  [](const Hotkey& h) { return has_key(h, kPickupKey); })) {
    throw ValueError("Z is the pickup key; choose action shortcuts without Z.");
  }
  for (const Hotkey& other : hotkeys) {
    if (key_sets_nest(pickup, other)) {
      throw ValueError("Choose a pickup shortcut separate from the other action shortcuts.");
    }
  }
  return {pickup.label, speed};
}

ChatSettings chat_settings(const Json& shortcut, const Json& interval,
                           std::span<const std::optional<Hotkey>> hotkeys) {
  if (interval.is_boolean()) throw ValueError("Use numeric seconds between messages.");
  const double seconds = number_of(interval, "Chat interval must be a number.");
  if (!std::isfinite(seconds) || seconds < 1 || seconds > 300) {
    throw ValueError("Use 1–300 seconds between chat messages.");
  }
  if (!shortcut.is_string()) throw ValueError("Choose a chat toggle shortcut.");
  const std::string& text = shortcut.get_ref<const std::string&>();
  const std::optional<std::string> trimmed = trim_white_space_utf8(text);
  if (trimmed && trimmed->empty()) return {"", seconds};  // chat repeat without a shortcut

  const Hotkey chat = parse_hotkey(text);
  if (chat.keys.size() < 2 || has_key(chat, kEnterKey) || has_key(chat, kUpKey) ||
      has_key(chat, kDownKey) || has_key(chat, kPickupKey)) {
    throw ValueError("Use a modified shortcut without Enter, Up, Down or Z.");
  }
  for (const std::optional<Hotkey>& other : hotkeys) {
    if (other && other->main_key() == chat.main_key()) {
      throw ValueError("Chat needs a different main key from the other shortcuts.");
    }
  }
  return {chat.label, seconds};
}

PickupSettings read_pickup_settings(const std::filesystem::path& path) {
  try {
    const std::optional<Json> doc = read_json_file(path, kPickupChatMaxBytes);
    if (!doc || !has_exact_keys(*doc, {"shortcut", "rate"})) return pickup_defaults();
    return pickup_settings(hotkey_text(doc->at("shortcut")), doc->at("rate"), {},
                           /*allow_legacy_function_key=*/true);
  } catch (const std::exception&) {
    return pickup_defaults();
  }
}

ChatSettings read_chat_settings(const std::filesystem::path& path) {
  try {
    const std::optional<Json> doc = read_json_file(path, kPickupChatMaxBytes);
    if (!doc || !has_exact_keys(*doc, {"shortcut", "interval"})) return chat_defaults();
    return chat_settings(doc->at("shortcut"), doc->at("interval"));
  } catch (const std::exception&) {
    return chat_defaults();
  }
}

std::string pickup_settings_text(const PickupSettings& value) {
  Json doc = Json::object();
  doc["shortcut"] = value.shortcut;
  doc["rate"] = value.rate;
  return write_json_line(doc);
}

std::string chat_settings_text(const ChatSettings& value) {
  Json doc = Json::object();
  doc["shortcut"] = value.shortcut;
  doc["interval"] = value.interval;
  return write_json_line(doc);
}

void write_pickup_settings(const std::filesystem::path& path, const PickupSettings& value) {
  atomic_bytes(path, pickup_settings_text(value), kTempPrefix);
}

void write_pickup_settings(const std::filesystem::path& path, const ChatSettings& value) {
  atomic_bytes(path, chat_settings_text(value), kTempPrefix);
}

}  // namespace varn
