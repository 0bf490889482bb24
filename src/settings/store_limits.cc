#include "settings/store_limits.h"

#include <cmath>
#include <string>

#include "core/error.h"
#include "core/number_text.h"

namespace varn {
namespace {

// A page field's text or a JSON number as a double. A boolean is not a number here.
double to_number(const Json& value) {
  if (value.is_string()) return parse_number(value.get_ref<const std::string&>());
  if (auto number = as_number(value)) return *number;
  throw TypeError("“" + value.dump(-1, ' ', false, Json::error_handler_t::replace) +
                  "” is not a number.");
}

}  // namespace

RunLimits limits(const Json& rate, const Json& seconds) {
  const double r = to_number(rate);
  const double s = to_number(seconds);
  if (!std::isfinite(r) || r < 1 || r > 20) {
    throw ValueError("Use 1–20 double-click attempts per second.");
  }
  if (!std::isfinite(s) || s < 1 || s > 120) throw ValueError("Use a time limit of 1–120 seconds.");
  return {r, s};
}

}  // namespace varn
