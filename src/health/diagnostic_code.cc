#include "health/diagnostic_code.h"

#include <string>

namespace varn {

namespace {

// The text lower-cased as far as matching ASCII fragments can tell. Of all characters outside
// ASCII only two lower-case to text that holds ASCII: U+0130 (to "i" and U+0307 COMBINING DOT
// ABOVE) and U+212A KELVIN SIGN (to "k"). Every other character lower-cases to text outside
// ASCII, which no fragment contains, so it is kept as it is; so are bytes that are not UTF-8.
std::string lowered_for_matching(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (text.substr(i, 2) == "\xC4\xB0") {  // U+0130
      out += "i\xCC\x87";
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A
      out += 'k';
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string_view diagnostic_code(std::string_view message) noexcept {
  if (message.empty()) return "none";
  try {
    const std::string lowered = lowered_for_matching(message);
    for (const DiagnosticRow& row : DIAGNOSTIC_CODES) {
      if (lowered.find(row.fragment) != std::string::npos) return row.code;
    }
  } catch (...) {  // out of memory while lowering: the text still is not empty
  }
  return "other";
}

std::string_view diagnostic_code(const std::exception& error) noexcept {
  return diagnostic_code(std::string_view(error.what()));
}

}  // namespace varn
