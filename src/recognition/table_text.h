// The stored form of the feature tables: standard Base64 of one zlib stream of compact JSON.
//
//   Json doc = decode_table_text("DIALOG_FEATURES", text);   // ValueError names the table
//   std::optional<std::string> bytes = decode_base64("aGk=");  // "hi"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace varn {

// Strict RFC 4648 Base64 (standard alphabet): a multiple of four characters, "=" only as the
// padding of the last group, no white space or line breaks, and the unused bits of a padded
// group zero so that every byte string has exactly one text. nullopt for anything else.
std::optional<std::string> decode_base64(std::string_view text);

// Inflates one complete zlib stream (RFC 1950: header, deflate data, Adler-32 trailer), with
// nothing after it, into at most `max_size` bytes. ValueError with zlib's own description of the
// fault ("incorrect header check", "incorrect data check", ...) otherwise.
std::string inflate_zlib(std::string_view stream, std::size_t max_size);

// Base64 decode, inflate and JSON parse of one table text. Every fault is a ValueError whose
// sentence names the table and the failing step.
Json decode_table_text(std::string_view table_name, std::string_view text);

}  // namespace varn
