// Full case folding and full lower-casing, on tables filled with the rows
// tools/casegen/foldgen.py writes: every code point above ASCII whose full case folding or full
// lower case differs from it, in code point order. ASCII is mapped here directly.
#include "update/case_fold.h"

#include <algorithm>
#include <iterator>

namespace varn {
namespace {

struct Mapping {
  char32_t code_point;
  char32_t to[3];  // zeros fill the rest
};

constexpr Mapping kFold[] = {
#include "update/case_fold_rows.inc"
};

constexpr Mapping kLower[] = {
#include "update/case_lower_rows.inc"
};

template <std::size_t N>
std::u32string apply(const Mapping (&rows)[N], std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(c >= U'A' && c <= U'Z' ? c + 0x20 : c);
      continue;
    }
    const auto* row =
        std::lower_bound(std::begin(rows), std::end(rows), c,
                         [](const Mapping& m, char32_t v) { return m.code_point < v; });
    if (row == std::end(rows) || row->code_point != c) {
      out.push_back(c);
      continue;
    }
    for (char32_t t : row->to) {
      if (t != 0) out.push_back(t);
    }
  }
  return out;
}

}  // namespace

std::u32string case_fold_full(std::u32string_view text) { return apply(kFold, text); }

std::u32string lower_full(std::u32string_view text) { return apply(kLower, text); }

}  // namespace varn
