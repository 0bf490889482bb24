// Rounding as the program's arithmetic defines it.
//
//   double even = round_even(16.5);     // 16.0; round_even(17.5) is 18.0
//   double cents = round_to(0.125, 2);  // 0.12: from the exact value of the double, ties to even
#pragma once

namespace varn {

// Nearest integer, ties to the even neighbour (the current rounding mode is never changed by
// this program, so nearbyint rounds half to even).
double round_even(double x);

// `x` rounded to `digits` decimals, correctly rounded from the double's exact value with ties to
// even, as "rounded to n decimals" means throughout the program. Non-finite values pass through.
double round_to(double x, int digits);

}  // namespace varn
