// The store-name rule, shared by the settings, the store-name dialog handler and the desktop
// layer's name typing, so a name is judged the same everywhere.
//
//   std::string name = name_text("  My Store  ");   // "My Store"
//   name_text("");   // throws ValueError("Enter a store name with 1–40 visible characters.")
#pragma once

#include <string>
#include <string_view>

namespace varn {

inline constexpr const char* kStoreNameMessage = "Enter a store name with 1–40 visible characters.";

// The name without surrounding Unicode white space. Refused (ValueError, kStoreNameMessage) when
// the text is not valid UTF-8, is empty after trimming, has more than 40 code points, or holds a
// code point below 32 or equal to 127.
std::string name_text(std::string_view value);

}  // namespace varn
