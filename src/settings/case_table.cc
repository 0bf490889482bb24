// The full upper-case mapping's tables, filled with the rows tools/casegen/casegen.py writes:
// ranges of code points that move by one delta, and the code points whose upper case is several
// code points.
#include "settings/case_table.h"

namespace varn::case_table {
namespace {

constexpr UpperRange kRanges[] = {
#include "settings/case_upper_ranges.inc"
};

constexpr UpperSpecial kSpecial[] = {
#include "settings/case_upper_specials.inc"
};

}  // namespace

std::span<const UpperRange> upper_ranges() { return kRanges; }
std::span<const UpperSpecial> upper_specials() { return kSpecial; }

}  // namespace varn::case_table
