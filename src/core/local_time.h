// Broken-down calendar times of a moment, safe to call from any thread: each call fills its own
// std::tm (localtime_r / gmtime_r, localtime_s / gmtime_s), so no other caller of the C library's
// shared-buffer localtime or gmtime can overwrite a result half-way.
//
//   const std::time_t now = std::time(nullptr);
//   std::optional<std::tm> here = local_tm(now);   // the machine's time zone
//   std::optional<std::tm> utc = utc_tm(now);
#pragma once

#include <ctime>
#include <optional>

namespace varn {

// `t` in the machine's local time zone; nullopt when the C library cannot convert it.
std::optional<std::tm> local_tm(std::time_t t);

// `t` in UTC; nullopt when the C library cannot convert it.
std::optional<std::tm> utc_tm(std::time_t t);

}  // namespace varn
