#include "settings/preferences.h"

#include <string>

#include "core/error.h"
#include "core/file_io.h"
#include "core/name_text.h"
#include "core/unicode.h"
#include "settings/constants.h"
#include "settings/store_limits.h"

namespace varn {
namespace {

constexpr std::string_view kTempPrefix = ".varn-preferences-";

bool is_preference_key(std::string_view key) {
  for (const PreferenceDefault& entry : PREFERENCE_DEFAULTS) {
    if (entry.key == key) return true;
  }
  return false;
}

bool has_preference_keys(const Json& values) {
  if (!values.is_object() || values.size() != PREFERENCE_DEFAULTS.size()) return false;
  for (const PreferenceDefault& entry : PREFERENCE_DEFAULTS) {
    if (!values.contains(entry.key)) return false;
  }
  return true;
}

std::uint32_t unit(std::string_view bytes, std::size_t at, std::size_t width, bool big_endian) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + (big_endian ? i : width - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// Strict UTF-16: surrogates only in pairs.
std::optional<std::u32string> decode_utf16(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const std::uint32_t u = unit(bytes, i, 2, big_endian);
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 4 > bytes.size()) return std::nullopt;
      const std::uint32_t low = unit(bytes, i + 2, 2, big_endian);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      out.push_back(static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
      i += 2;
    } else {
      out.push_back(static_cast<char32_t>(u));
    }
  }
  return out;
}

std::optional<std::u32string> decode_utf32(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t u = unit(bytes, i, 4, big_endian);
    if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    out.push_back(static_cast<char32_t>(u));
  }
  return out;
}

}  // namespace

std::optional<Json> parse_settings_bytes(std::string_view bytes) {
  // The encoding is told by a byte-order mark or, without one, by where the zero bytes of the
  // first characters stand (a JSON text starts with ASCII).
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::optional<std::u32string> text;
  bool wide = true;
  if (bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) {
    text = decode_utf32(bytes.substr(4), true);
  } else if (bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) {
    text = decode_utf32(bytes.substr(4), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = decode_utf16(bytes.substr(2), true);
  } else if (bytes.starts_with("\xFF\xFE")) {
    text = decode_utf16(bytes.substr(2), false);
  } else if (bytes.size() >= 4 && at(0) == 0) {
    text = at(1) != 0 ? decode_utf16(bytes, true) : decode_utf32(bytes, true);
  } else if (bytes.size() >= 4 && at(1) == 0) {
    text = (at(2) != 0 || at(3) != 0) ? decode_utf16(bytes, false) : decode_utf32(bytes, false);
  } else if (bytes.size() == 2 && at(0) == 0) {
    text = decode_utf16(bytes, true);
  } else if (bytes.size() == 2 && at(1) == 0) {
    text = decode_utf16(bytes, false);
  } else {
    wide = false;
  }
  if (!wide) return parse_json_text(bytes);
  if (!text) return std::nullopt;
  return parse_json_text(encode_utf8(*text));
}

std::optional<Json> read_settings_document(const std::filesystem::path& path, std::size_t cap) {
  std::optional<std::string> bytes = read_capped(path, cap);
  if (!bytes || bytes->size() > cap) return std::nullopt;
  return parse_settings_bytes(*bytes);
}

Json preference_defaults() {
  Json record = Json::object();
  for (const PreferenceDefault& entry : PREFERENCE_DEFAULTS) {
    if (const auto* text = std::get_if<std::string_view>(&entry.value)) {
      record[std::string(entry.key)] = std::string(*text);
    } else {
      record[std::string(entry.key)] = std::get<bool>(entry.value);
    }
  }
  return record;
}

Json validate_preferences(const Json& values) {
  if (!has_preference_keys(values)) throw ValueError("Invalid preference fields.");
  limits(values.at("rate"), values.at("seconds"));
  for (const PreferenceDefault& entry : PREFERENCE_DEFAULTS) {
    if (std::holds_alternative<bool>(entry.value) && !values.at(entry.key).is_boolean()) {
      throw ValueError("Invalid preference switch.");
    }
  }
  const Json& store_name = values.at("store_name");
  if (!store_name.is_string()) throw ValueError("Invalid store name.");
  name_text(store_name.get_ref<const std::string&>());
  Json record = values;
  record["close_escape"] = false;
  return record;
}

Json read_preferences(const std::filesystem::path& path) {
  try {
    std::optional<Json> doc = read_settings_document(path, kPreferencesMaxBytes);
    if (!doc || !doc->is_object()) return preference_defaults();
    const auto version = doc->find("version");
    if (version == doc->end() || as_integer(*version) != 1) return preference_defaults();
    const auto settings = doc->find("settings");
    if (settings == doc->end() || !settings->is_object()) return preference_defaults();
    Json record = preference_defaults();
    for (const auto& [key, value] : settings->items()) {
      if (key == "permit_keyboard") continue;  // a member of older files, no longer used
      if (!is_preference_key(key)) return preference_defaults();
      record[key] = value;
    }
    return validate_preferences(record);
  } catch (const std::exception&) {
    // A reader of settings never fails: whatever went wrong, the defaults stand.
    return preference_defaults();
  }
}

void write_preferences(const std::filesystem::path& path, const Json& values) {
  Json doc = Json::object();
  doc["version"] = 1;
  doc["settings"] = validate_preferences(values);
  const std::string text = write_json_line(doc);
  if (text.size() > kPreferencesMaxBytes) throw ValueError("Preferences too large.");
  atomic_bytes(path, text, kTempPrefix);
}

}  // namespace varn
