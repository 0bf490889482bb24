#include "core/name_text.h"

#include <algorithm>

#include "core/error.h"
#include "core/unicode.h"

namespace varn {

std::string name_text(std::string_view value) {
  auto cps = decode_utf8(value);
  if (!cps) throw ValueError(kStoreNameMessage);
  const std::u32string_view name = trim_white_space(*cps);
  const bool control =
      std::any_of(name.begin(), name.end(), [](char32_t c) { return c < 32 || c == 127; });
  if (name.empty() || name.size() > 40 || control) throw ValueError(kStoreNameMessage);
  return encode_utf8(name);
}

}  // namespace varn
