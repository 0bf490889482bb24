// The HTTPS rule of every update address, reduced to the (host, port) pair that all update
// comparisons use.
//
//   Origin plain = origin("HTTPS://Example.COM/a?b");    // Origin{"example.com", 443}
//   Origin other = origin("https://example.com:8443/");  // Origin{"example.com", 8443}
//   origin("http://example.com/");        // throws ValueError (the HTTPS sentence)
//   std::string handed = parse_update_url(url).request_url;   // "https://host:port/path?q"
#pragma once

#include <string>
#include <string_view>

namespace varn {

struct Origin {
  std::string host;  // lower case; an IPv6 literal without its brackets
  int port = 443;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// The parts of an accepted update address.
struct UpdateUrl {
  Origin origin;
  // The address rebuilt from the checked parts alone (scheme, host, explicit port, path and
  // query, never a user name, password or fragment), so the HTTP client cannot read anything
  // into it that this parser did not see.
  std::string request_url;
};

inline constexpr char kHttpsRule[] =
    "Updates require an HTTPS URL without credentials or fragments.";
inline constexpr char kBadPort[] =
    "The update address has a port that is not a number from 0 to 65535.";

// Splits `url` by the generic URL syntax and applies, in this order: scheme "https" (any case),
// a host, no user name, no password, no fragment (an empty one, a final "#", passes; so do an
// empty user name and an empty password). Throws ValueError kHttpsRule for any of those, and for
// anything this strict parser does not take cleanly: a character outside printable ASCII, a host
// that is not a plain DNS name, dotted address or bracketed IPv6 literal, or an address that
// libcurl's own URL parser reads as another host or port. A port that is not a decimal number
// 0-65535 throws ValueError kBadPort. No port, or port 0, means 443.
UpdateUrl parse_update_url(std::string_view url);

Origin origin(std::string_view url);

}  // namespace varn
