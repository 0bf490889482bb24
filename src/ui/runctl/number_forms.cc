#include "ui/runctl/number_forms.h"

#include <array>
#include <charconv>
#include <cmath>

namespace varn::ui {

namespace {

// Room for the longest fixed form of a double (309 integer digits), its sign and fraction.
using Digits = std::array<char, 400>;

void append_chars(std::string& out, double value, std::chars_format format, int precision) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  Digits digits;
  const auto [end, ec] =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, format, precision);
  (void)ec;  // the buffer holds every finite double in these forms
  out.append(digits.data(), end);
}

}  // namespace

void append_general(std::string& out, double value) {
  append_chars(out, value, std::chars_format::general, 6);
}

void append_one_decimal(std::string& out, double value) {
  append_chars(out, value, std::chars_format::fixed, 1);
}

void append_whole(std::string& out, double value) {
  append_chars(out, value, std::chars_format::fixed, 0);
}

void append_int(std::string& out, std::int64_t value) {
  std::array<char, 24> digits;
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)ec;
  out.append(digits.data(), end);
}

}  // namespace varn::ui
