// The Pacing page as a BreakConfig: its three switches, four whole-number fields (clicks before a
// break, break length) and four speed fields, parsed and validated; and its "Save pacing
// settings" button. Every run start, the arming checks and the automatic save read the page
// through read_break_settings, so a page that does not parse stops them all with one sentence.
//
//   BreakConfig config = read_break_settings(pacing);   // ValueError with the sentence to show
//   config.enabled = false;                             // a fresh record: the page is untouched
//   save_break_settings(pacing, break_hint, folder / "Varnlo Breaks.json");
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/break_config.h"
#include "ui/ports/variables.h"

namespace varn::ui {

inline constexpr const char* kPacingParseText =
    "Use whole numbers for break counts/durations and numbers for speeds.";
inline constexpr const char* kPacingSavedText =
    "Pacing settings saved. They will be used next time you press Start.";
inline constexpr const char* kNotSavedPrefix = "Not saved: ";

// The Pacing page's variables.
struct PacingVariables {
  BoolVariable& break_enabled;  // "Enable scheduled breaks"
  BoolVariable& slow_enabled;   // "Keep trying slowly during breaks"
  BoolVariable& vary_enabled;   // "Vary normal speed within a range"
  // "Permit clicks before break" and "Break length (seconds)", minimum and maximum.
  StringVariable& click_min;
  StringVariable& click_max;
  StringVariable& seconds_min;
  StringVariable& seconds_max;
  // Break speed, the normal speed range and the speed change interval.
  StringVariable& slow_rate;
  StringVariable& rate_min;
  StringVariable& rate_max;
  StringVariable& rate_interval;
};

// A whole number as the count fields take it: an optional sign and ASCII digits, white space
// around them ignored. Any length parses; a value beyond the 64-bit range comes out as the
// nearest 64-bit value, which every range check refuses. None for any other text.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// A number as the speed fields take it: sign, digits with an optional fraction and exponent, or
// infinity and not-a-number in any letter case, white space around ignored (a value beyond the
// range becomes infinity). Hexadecimal and "nan(...)" forms are not numbers here. None for any
// other text.
std::optional<double> parse_speed(std::string_view text);

// A new, validated record from the page's current contents, whatever the switches say. Throws
// ValueError kPacingParseText when a field does not parse, else BreakConfig::validate's sentence;
// TkError of a variable passes on.
BreakConfig read_break_settings(const PacingVariables& page);

// The button: reads the page and replaces the file, then writes kPacingSavedText into `hint`;
// on a ValueError or OsError, "Not saved: " and its sentence, and the file stays as it was.
void save_break_settings(const PacingVariables& page, StringVariable& hint,
                         const std::filesystem::path& path);

}  // namespace varn::ui
