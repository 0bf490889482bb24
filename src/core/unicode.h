// Strict UTF-8 and UTF-16 conversions and Unicode white space.
//
//   auto cps = decode_utf8(text);          // nullopt for any invalid byte sequence
//   std::u16string wide = to_utf16(*cps);  // what Win32 text functions take
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varn {

// Decodes UTF-8, refusing overlong forms, surrogate code points, values above U+10FFFF and
// truncated or stray continuation bytes.
std::optional<std::u32string> decode_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Strict UTF-16 (surrogates only in pairs) and UTF-32 (no surrogates, at most U+10FFFF) from
// raw bytes in the given byte order; nullopt for an odd length or any invalid unit.
std::optional<std::u32string> decode_utf16_bytes(std::string_view bytes, bool big_endian);
std::optional<std::u32string> decode_utf32_bytes(std::string_view bytes, bool big_endian);

// Encodes code points as UTF-8. Code points are assumed valid (as decode_utf8 yields them).
std::string encode_utf8(std::u32string_view code_points);

// UTF-16 with surrogate pairs above the BMP.
std::u16string to_utf16(std::u32string_view code_points);

// UTF-16 as UTF-8; a lone surrogate (window titles may hold one) becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// Number of code points of valid UTF-8 text.
std::size_t count_code_points(std::string_view utf8);

// The Unicode White_Space property (tab to carriage return, space, U+0085, no-break space,
// the Ogham and general-punctuation spaces, line and paragraph separators, U+3000).
bool is_white_space(char32_t c);

// Removes White_Space characters from both ends.
std::u32string_view trim_white_space(std::u32string_view text);

// The same on UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::string> trim_white_space_utf8(std::string_view text);

}  // namespace varn
