// Unicode full case folding and full lower-casing without a locale, for package member names.
//
//   case_fold_full(U"Varnlo/STRASSE.dll") == case_fold_full(U"varnlo/straße.dll")
//   lower_full(U"KEY.PP\u212A") == U"key.ppk"     // the Kelvin sign lower-cases to "k"
#pragma once

#include <string>
#include <string_view>

namespace varn {

// Full case folding (CaseFolding.txt statuses C and F): "ß" becomes "ss".
std::u32string case_fold_full(std::u32string_view text);

// Full lower-case mapping (UnicodeData plus SpecialCasing, no language rules): "İ" becomes "i̇".
std::u32string lower_full(std::u32string_view text);

}  // namespace varn
