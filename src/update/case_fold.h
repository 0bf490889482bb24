// Unicode full case folding and full lower-casing without a locale, for package member names.
//
//   std::u32string folded = case_fold_full(U"Varnlo/STRASSE.dll");
//   // folded == case_fold_full(U"varnlo/straße.dll"): "ß" folds to "ss"
//   std::u32string lower = lower_full(U"KEY.PP\u212A");   // U"key.ppk": the Kelvin sign gives "k"
#pragma once

#include <string>
#include <string_view>

namespace varn {

// Full case folding (CaseFolding.txt statuses C and F): "ß" becomes "ss".
std::u32string case_fold_full(std::u32string_view text);

// Full lower-case mapping (UnicodeData plus SpecialCasing, no language rules): "İ" becomes "i̇".
std::u32string lower_full(std::u32string_view text);

}  // namespace varn
