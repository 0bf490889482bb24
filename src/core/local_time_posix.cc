#include "core/local_time.h"

namespace varn {

std::optional<std::tm> local_tm(std::time_t t) {
  std::tm out{};
  if (::localtime_r(&t, &out) == nullptr) return std::nullopt;
  return out;
}

std::optional<std::tm> utc_tm(std::time_t t) {
  std::tm out{};
  if (::gmtime_r(&t, &out) == nullptr) return std::nullopt;
  return out;
}

}  // namespace varn
