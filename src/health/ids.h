// Identifiers of the health monitor: random program-start and event ids. (The owner hash of an
// installation is update/sha256.h's sha256_hex.)
//
//   std::string id = random_uuid_hex();     // "3f2a...": 32 lowercase hex digits, UUID version 4
#pragma once

#include <string>
#include <string_view>

namespace varn {

// The 32 lowercase hexadecimal digits of a new random (version 4, RFC 4122 variant) UUID.
std::string random_uuid_hex();

}  // namespace varn
