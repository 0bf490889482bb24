#include "core/json.h"

#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/number_text.h"
#include "core/unicode.h"

namespace varn {

namespace {

// Text in a wide encoding, decoded strictly and handed on as UTF-8.
std::optional<Json> parse_wide(std::optional<std::u32string> text) {
  if (!text) return std::nullopt;
  return parse_utf8_json(encode_utf8(*text));
}

}  // namespace

std::optional<Json> parse_utf8_json(std::string_view text) {
  // A NUL byte (also one decoded from a wide encoding) ends nlohmann's input early, so
  // "{} NUL junk" would pass as the one value {}.
  if (!is_valid_utf8(text) || text.find('\0') != std::string_view::npos) return std::nullopt;
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::nullopt;
  return doc;
}

std::optional<Json> parse_json_text(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  using std::string_view_literals::operator""sv;
  if (bytes.starts_with("\x00\x00\xFE\xFF"sv))
    return parse_wide(decode_utf32_bytes(bytes.substr(4), true));
  if (bytes.starts_with("\xFF\xFE\x00\x00"sv))
    return parse_wide(decode_utf32_bytes(bytes.substr(4), false));
  if (bytes.starts_with("\xFE\xFF"sv)) return parse_wide(decode_utf16_bytes(bytes.substr(2), true));
  if (bytes.starts_with("\xFF\xFE"sv))
    return parse_wide(decode_utf16_bytes(bytes.substr(2), false));
  if (bytes.starts_with("\xEF\xBB\xBF"sv)) return parse_utf8_json(bytes.substr(3));
  if (bytes.size() >= 4 && at(0) == 0) {
    return parse_wide(at(1) != 0 ? decode_utf16_bytes(bytes, true)
                                 : decode_utf32_bytes(bytes, true));
  }
  if (bytes.size() >= 4 && at(1) == 0) {
    return parse_wide((at(2) != 0 || at(3) != 0) ? decode_utf16_bytes(bytes, false)
                                                 : decode_utf32_bytes(bytes, false));
  }
  if (bytes.size() == 2 && at(0) == 0) return parse_wide(decode_utf16_bytes(bytes, true));
  if (bytes.size() == 2 && at(1) == 0) return parse_wide(decode_utf16_bytes(bytes, false));
  return parse_utf8_json(bytes);
}

bool has_exact_keys(const Json& value, std::initializer_list<std::string_view> keys) {
  if (!value.is_object() || value.size() != keys.size()) return false;
  return std::all_of(keys.begin(), keys.end(),
                     [&](std::string_view k) { return value.contains(std::string(k)); });
}

bool is_integer(const Json& value) {
  return value.is_number_integer() || value.is_number_unsigned();
}

bool is_number(const Json& value) { return value.is_number(); }

std::optional<std::int64_t> as_integer(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> as_integer_in(const Json& value, std::int64_t lo, std::int64_t hi) {
  auto v = as_integer(value);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

std::optional<double> as_number(const Json& value) {
  if (value.is_number_float()) return value.get<double>();
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return std::nullopt;
}

std::optional<bool> as_bool(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

std::optional<std::string> as_string(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_u_escape(std::string& out, char16_t unit) {
  out += "\\u";
  out.push_back(kHex[(unit >> 12) & 0xF]);
  out.push_back(kHex[(unit >> 8) & 0xF]);
  out.push_back(kHex[(unit >> 4) & 0xF]);
  out.push_back(kHex[unit & 0xF]);
}

void append_quoted(std::string& out, std::string_view text) {
  auto cps = decode_utf8(text);
  if (!cps) throw TypeError("Text is not valid UTF-8 and cannot be written as JSON.");
  out.push_back('"');
  for (char32_t c : *cps) {
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      append_u_escape(out, static_cast<char16_t>(0xD800 + (v >> 10)));
      append_u_escape(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      append_u_escape(out, static_cast<char16_t>(c));
    }
  }
  out.push_back('"');
}

void append_value(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += int_text(value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      if (!std::isfinite(d)) throw ValueError("Out of range numbers cannot be written as JSON.");
      out += real_text(d);
      return;
    }
    case Json::value_t::string:
      append_quoted(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ", ";
        first = false;
        append_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        append_quoted(out, key);
        out += ": ";
        append_value(out, item);
      }
      out.push_back('}');
      return;
    }
    default:
      throw TypeError("This value cannot be written as JSON.");
  }
}

}  // namespace

std::string write_json_line(const Json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace varn
