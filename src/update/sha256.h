// SHA-256 of bytes in memory, as 64 lowercase hexadecimal digits.
//
//   std::string digest = sha256_hex("abc");
//   // digest == "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#pragma once

#include <string>
#include <string_view>

namespace varn {

std::string sha256_hex(std::string_view bytes);

}  // namespace varn
