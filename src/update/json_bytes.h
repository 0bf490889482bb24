// The update documents' JSON reader: the bytes of a feed or file index as one JSON value, or a
// value error. UTF-8 (with or without a byte-order mark), UTF-16 or UTF-32 told by the first
// bytes; a repeated key keeps its last value at the place of its first.
//
//   Json feed = parse_json_bytes(fetch(ctx, url, 16384));
#pragma once

#include <string_view>

#include "core/json.h"

namespace varn {

inline constexpr char kNotJson[] = "The update document is not valid JSON text.";

// Throws ValueError kNotJson for bytes that do not decode strictly or are not one JSON value.
Json parse_json_bytes(std::string_view bytes);

}  // namespace varn
