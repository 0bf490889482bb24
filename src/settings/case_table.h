// The tables of the full Unicode upper-case mapping, whose rows
// tools/casegen/casegen.py generates (case_table.cc holds them); to_upper_full (hotkeys.h) reads
// them. Not for other callers.
#pragma once

#include <cstdint>
#include <span>

namespace varn::case_table {

// Code points first to last (both included) at `stride` whose upper case is the code point plus
// `delta`.
struct UpperRange {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint8_t stride;
};

// A code point whose upper case is two or three code points (zeros fill the rest).
struct UpperSpecial {
  char32_t code_point;
  char32_t upper[3];
};

// Sorted by `first`; no two ranges overlap.
std::span<const UpperRange> upper_ranges();
// Sorted by `code_point`.
std::span<const UpperSpecial> upper_specials();

}  // namespace varn::case_table
