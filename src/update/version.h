// Release versions: exactly three groups of one to four ASCII digits joined by ".", compared as
// numbers group by group.
//
//   bool newer = version("1.19.22") < version("1.19.100");   // true: groups compare as numbers
//   bool same = version("01.02.03") == version("1.2.3");     // true: leading zeros are allowed
//   version(Json(1.19));                          // throws ValueError "Invalid release version."
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "core/json.h"

namespace varn {

struct ReleaseVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
  friend auto operator<=>(const ReleaseVersion&, const ReleaseVersion&) = default;
};

// Digits of other scripts are refused: versions flow into URLs, folder names and the installed
// release pointer, where "١.٢.٣" and "1.2.3" must not name one release twice.
ReleaseVersion version(std::string_view value);
inline ReleaseVersion version(const std::string& value) { return version(std::string_view(value)); }
inline ReleaseVersion version(const char* value) { return version(std::string_view(value)); }
// Any JSON value: only a string can be a release version.
ReleaseVersion version(const Json& value);

// True when `value` is a release version string.
bool is_release_version(std::string_view value);

}  // namespace varn
