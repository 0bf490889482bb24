// The preferences record of the main pages (rate and time limit as typed, how dialogs are
// confirmed, keep trying, automatic name and retry, the store name) and its file
// "Varnlo Preferences.json": {"version": 1, "settings": {...the eight keys...}}.
//
//   Json prefs = read_preferences(folder / "Varnlo Preferences.json");   // never fails
//   prefs["store_name"] = "My Store";
//   write_preferences(folder / "Varnlo Preferences.json", prefs);        // validates first
//
// A record is a JSON object holding exactly the keys of kPreferenceDefaults (settings/constants.h):
// `rate`, `seconds` and `store_name` as text (a file may also hold the first two as numbers), the
// five switches as booleans.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/json.h"

namespace varn {

// The largest preferences file that is read or written.
inline constexpr std::size_t kPreferencesMaxBytes = 4096;

// A fresh copy of kPreferenceDefaults as a record, in table order.
Json preference_defaults();

// A new record holding `values` in their order, with `close_escape` false. The checks run in this
// order; the first that fails throws:
//   exactly the eight keys, else ValueError "Invalid preference fields.";
//   limits() of `rate` and `seconds` (its errors unchanged);
//   each switch exactly true or false, else ValueError "Invalid preference switch.";
//   `store_name` text, else ValueError "Invalid store name.";
//   name_text() of `store_name` (its error unchanged).
// Nothing is converted or trimmed: the values come out as they went in.
Json validate_preferences(const Json& values);

// The stored record: the file's `settings` over the defaults, validated. Any fault (missing,
// unreadable, larger than 4096 bytes, not JSON, `version` not the integer 1, `settings` not an
// object or holding an unknown key, a value refused by validation) gives the defaults whole. An
// old `permit_keyboard` member is dropped.
Json read_preferences(const std::filesystem::path& path);

// Validates `values` and replaces the file with its one-line JSON through a ".varn-preferences-"
// temporary file. Throws the errors of validate_preferences, ValueError "Preferences too large."
// above 4096 bytes (nothing is written then), or the OsError of the failing file step.
void write_preferences(const std::filesystem::path& path, const Json& values);

}  // namespace varn
