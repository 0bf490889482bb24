#include "core/rounding.h"

#include <array>
#include <charconv>
#include <cmath>

namespace varn {

double round_even(double x) { return std::nearbyint(x); }

double round_to(double x, int digits) {
  if (!std::isfinite(x)) return x;
  // to_chars with a precision rounds the exact binary value correctly, which is what decimal
  // rounding of a double means; reading the text back gives the nearest double to that decimal.
  std::array<char, 400> text{};
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), x,
                                 std::chars_format::fixed, digits < 0 ? 0 : digits);
  if (ec != std::errc()) return x;
  double out = x;
  std::from_chars(text.data(), end, out);
  return out;
}

}  // namespace varn
