// Identifiers of the health monitor: random program-start and event ids, and the owner hash of
// an installation.
//
//   std::string id = random_uuid_hex();     // "3f2a...": 32 lowercase hex digits, UUID version 4
//   std::string owner = sha256_hex(installation_id);   // 64 lowercase hex digits
#pragma once

#include <string>
#include <string_view>

namespace varn {

// The 32 lowercase hexadecimal digits of a new random (version 4, RFC 4122 variant) UUID.
std::string random_uuid_hex();

// The SHA-256 digest of the bytes of `text`, as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view text);

}  // namespace varn
