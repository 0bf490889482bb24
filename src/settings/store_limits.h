// The rules for the values a player types that runs depend on: the store name (shared with the
// desktop layer's name typing, see core/name_text.h) and the run's double-click rate and time
// limit.
//
//   std::string name = name_text("  My Store ");        // "My Store"
//   RunLimits run = limits("2.5", 20);                    // {2.5, 20.0}
//   limits("0.5", "20");   // throws ValueError("Use 1–20 double-click attempts per second.")
#pragma once

#include "core/json.h"
#include "core/name_text.h"

namespace varn {

// The one store-name rule lives in core so the desktop layer judges names the same way.
using ::varn::name_text;

// Double-click attempts per second and the time limit in seconds.
struct RunLimits {
  double rate = 0;
  double seconds = 0;
  friend bool operator==(const RunLimits&, const RunLimits&) = default;
};

// `rate` and `seconds`, each a text (a page field: surrounding white space, sign, fraction,
// exponent, inf and nan allowed) or a JSON number, converted rate first and both before any range
// test; nothing is rounded. Throws:
// - ValueError naming the text when a text is not a number, TypeError for a value that is neither
//   text nor a number (null, a boolean: a boolean is not a number here);
// - ValueError "Use 1–20 double-click attempts per second." unless 1 <= rate <= 20 (finite);
// - ValueError "Use a time limit of 1–120 seconds." unless 1 <= seconds <= 120 (finite).
RunLimits limits(const Json& rate, const Json& seconds);

}  // namespace varn
