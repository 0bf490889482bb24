#include "update/version.h"

#include "core/error.h"

namespace varn {
namespace {

constexpr char kInvalid[] = "Invalid release version.";

// Parses one group of 1-4 ASCII digits starting at `pos`; advances `pos` past it.
bool read_group(std::string_view text, std::size_t& pos, int& out) {
  int value = 0;
  std::size_t digits = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (++digits > 4) return false;
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  out = value;
  return digits > 0;
}

bool parse(std::string_view text, ReleaseVersion& out) {
  std::size_t pos = 0;
  if (!read_group(text, pos, out.major) || pos >= text.size() || text[pos++] != '.') return false;
  if (!read_group(text, pos, out.minor) || pos >= text.size() || text[pos++] != '.') return false;
  return read_group(text, pos, out.patch) && pos == text.size();
}

}  // namespace

ReleaseVersion version(std::string_view value) {
  ReleaseVersion parsed;
  if (!parse(value, parsed)) throw ValueError(kInvalid);
  return parsed;
}

ReleaseVersion version(const Json& value) {
  if (!value.is_string()) throw ValueError(kInvalid);
  return version(value.get_ref<const std::string&>());
}

bool is_release_version(std::string_view value) {
  ReleaseVersion ignored;
  return parse(value, ignored);
}

}  // namespace varn
