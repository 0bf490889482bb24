// Exact-type JSON checks and the one-line writer every settings file and the run journal use.
//
//   auto doc = parse_json_text(bytes);                 // nullopt on any fault
//   if (!doc || !has_exact_keys(*doc, {"shortcut", "rate"})) return defaults;
//   auto rate = as_number(doc->at("rate"));           // a boolean is not a number
//   std::string line = write_json_line({{"shortcut", "Alt+B"}, {"rate", 6.0}});
//   // {"shortcut": "Alt+B", "rate": 6.0}
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varn {

using Json = nlohmann::ordered_json;

// Parses the bytes of a JSON document: UTF-8 with or without a byte-order mark, or UTF-16 or
// UTF-32 in either byte order, told by a byte-order mark or, without one, by where the zero bytes
// of the first characters stand (a JSON text starts with ASCII). nullopt for bytes that do not
// decode strictly or are not exactly one JSON value.
std::optional<Json> parse_json_text(std::string_view bytes);

// Parses UTF-8 text without a byte-order mark that must be exactly one JSON value. nullopt for
// text that is not strict UTF-8, holds a NUL byte anywhere (the parser takes NUL for the end of
// the input and would ignore what follows it), or is not exactly one JSON value.
std::optional<Json> parse_utf8_json(std::string_view text);

// True when `value` is an object whose keys are exactly `keys` (in any order).
bool has_exact_keys(const Json& value, std::initializer_list<std::string_view> keys);

// Exact-type readers: each yields nullopt when the value is of another JSON type.
bool is_integer(const Json& value);  // a JSON integer; never a boolean, never 1.0
bool is_number(const Json& value);   // an integer or a real; never a boolean
std::optional<std::int64_t> as_integer(const Json& value);
// An integer within [lo, hi], range-checked before any narrowing.
std::optional<std::int64_t> as_integer_in(const Json& value, std::int64_t lo, std::int64_t hi);
std::optional<double> as_number(const Json& value);
std::optional<bool> as_bool(const Json& value);
std::optional<std::string> as_string(const Json& value);

// One line: members in order, ", " and ": " separators, no indentation, no final newline. Text
// outside printable ASCII is escaped (\n, \r, \t, \b, \f, else lowercase \uXXXX with surrogate
// pairs above the BMP), so the line is pure ASCII. Integers print bare, reals as real_text.
// Throws TypeError for text that is not valid UTF-8 and ValueError for a non-finite number.
std::string write_json_line(const Json& value);

}  // namespace varn
