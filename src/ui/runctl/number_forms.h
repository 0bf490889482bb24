// The number forms of the status lines, appended to a caller's buffer so that a line rebuilt in
// every poll pass reuses its storage.
//
//   std::string line;
//   append_general(line, 3.0);        // "3"      (at most six significant digits, like %g)
//   append_one_decimal(line, 2.94);   // "2.9"
//   append_whole(line, 1234.5);       // "1234"   (ties to even)
//   append_int(line, 412);            // "412"
//
// Every form rounds the double's exact value with ties to even and prints "inf", "-inf" or
// "nan" for the values that are not finite.
#pragma once

#include <cstdint>
#include <string>

namespace varn::ui {

// At most six significant digits without trailing zeros or a trailing point; exponent form
// (1e+06, 1e-05) for the values printf's %g writes so.
void append_general(std::string& out, double value);

// Exactly one digit after the point.
void append_one_decimal(std::string& out, double value);

// Rounded to an integer, without a point.
void append_whole(std::string& out, double value);

void append_int(std::string& out, std::int64_t value);

}  // namespace varn::ui
