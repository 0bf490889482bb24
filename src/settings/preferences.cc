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
  for (const PreferenceDefault& entry : kPreferenceDefaults) {
    if (entry.key == key) return true;
  }
  return false;
}

bool has_preference_keys(const Json& values) {
  if (!values.is_object() || values.size() != kPreferenceDefaults.size()) return false;
  for (const PreferenceDefault& entry : kPreferenceDefaults) {
    if (!values.contains(entry.key)) return false;
  }
  return true;
}

}  // namespace

Json preference_defaults() {
  Json record = Json::object();
  for (const PreferenceDefault& entry : kPreferenceDefaults) {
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
  for (const PreferenceDefault& entry : kPreferenceDefaults) {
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
    std::optional<Json> doc = read_json_file(path, kPreferencesMaxBytes);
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
