// The sentence of the value error a call throws, for tables of refusals.
//
//   EXPECT_EQ(refusal([] { parse_hotkey("Ctrl+"); }),
//             "Use a key such as F6 or Ctrl+Alt+S, without duplicate keys.");
//   EXPECT_EQ(refusal([] { parse_hotkey("F6"); }), "(accepted)");
#pragma once

#include <string>

#include "core/error.h"

namespace varn::testing {

// What refusal gives for a call that throws nothing.
inline constexpr const char* kAccepted = "(accepted)";

template <class F>
std::string refusal(F&& f) {
  try {
    f();
  } catch (const ValueError& e) {
    return e.what();
  }
  return kAccepted;
}

}  // namespace varn::testing
