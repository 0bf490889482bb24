// The C runtime's secure forms take the result first and return an error number.
#include "core/local_time.h"

namespace varn {

std::optional<std::tm> local_tm(std::time_t t) {
  std::tm out{};
  if (::localtime_s(&out, &t) != 0) return std::nullopt;
  return out;
}

std::optional<std::tm> utc_tm(std::time_t t) {
  std::tm out{};
  if (::gmtime_s(&out, &t) != 0) return std::nullopt;
  return out;
}

}  // namespace varn
