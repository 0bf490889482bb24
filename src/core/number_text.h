// Text forms of numbers as the settings files, journal and status lines write them.
//
//   std::string count = int_text(3000);    // "3000"
//   std::string rate = real_text(6.0);     // "6.0"; real_text(0.5) "0.5", real_text(1e16) "1e+16"
//   double limit = parse_number(" 2.5 ");  // 2.5; parse_number("abc") throws ValueError
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varn {

std::string int_text(std::int64_t value);

// Shortest text that reads back as the same double; fixed notation for decimal exponents -4 to
// 15 (with ".0" on whole values), otherwise d.ddde+XX with at least two exponent digits;
// "inf", "-inf" and "nan" for the non-finite values.
std::string real_text(double value);

// Strict decimal parser: optional surrounding Unicode white space, optional sign, digits with an
// optional fraction and exponent, or the words inf, infinity and nan in any letter case. The whole
// text must be consumed. Throws ValueError naming the text otherwise.
double parse_number(std::string_view text);

}  // namespace varn
