// The relisting settings record ("Varnlo Loop.json"): its default, its validator, its reader and
// its writer.
//
//   Json config = read_loop_settings(folder / LOOP_SETTINGS_FILE);  // never throws
//   config["quantity"] = "5";
//   validate_loop_settings(config);                                // normal mode: a save
//   validate_loop_settings(config, true, target.rect());           // complete: a loop start
//   write_loop_settings(folder / LOOP_SETTINGS_FILE, config);
//
// The record is a JSON object with exactly the keys version, rect, captures, quantity, price,
// confirm and sale_reference; its capture keys are LOOP_KEYS (settings/constants.h). Validation
// neither copies nor normalises: it answers with the very record it was given, or throws
// ValueError with the sentence the player sees.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "core/json.h"

namespace varn {

inline constexpr std::string_view LOOP_SETTINGS_FILE = "Varnlo Loop.json";

// The largest file the reader accepts and the writer writes, in bytes.
inline constexpr std::size_t kLoopSettingsMaxBytes = 32768;

// Length of a TO SELL field mask: 15 rows of 142 cells.
inline constexpr std::size_t kSaleMaskLength = 2130;

// A fresh default record: version 1, no layout, no captures, quantity "1", no price, an opening
// confirmation, no TO SELL reference.
Json default_loop_settings();

// Returns `value` itself when it is a valid record; throws ValueError with the first failing
// check's sentence otherwise. `complete` additionally asks whether a loop can start: the TO SELL
// reference matches the quantity and price, every required control is captured, and the captures
// belong to the game window rectangle `rect`.
const Json& validate_loop_settings(const Json& value, bool complete = false,
                                   const std::optional<WindowRect>& rect = std::nullopt);

// The validated record of the file, or a fresh default record when the file is missing,
// unreadable, larger than kLoopSettingsMaxBytes, not JSON or not a valid record. Never throws for
// those faults and never touches the file.
Json read_loop_settings(const std::filesystem::path& path);

// The file's bytes for a record: one line of JSON in the record's key order. Throws ValueError
// "Relisting settings are too large." above `max_bytes` (a smaller cap lets tests reach the
// refusal with valid records, which stay far below the real one).
std::string loop_settings_bytes(const Json& record, std::size_t max_bytes = kLoopSettingsMaxBytes);

// Validates `record` (normal mode) and replaces the file atomically with its bytes. Throws the
// validation's ValueError, the size refusal, or the OsError of the write; the old file stays whole
// in every failing case.
void write_loop_settings(const std::filesystem::path& path, const Json& record);

}  // namespace varn
