// parse_update_url over arbitrary text: a value error, or an origin whose rebuilt request address
// has no credentials or fragment and names the same origin again.
#include "core/error.h"
#include "fuzz_input.h"
#include "update/origin.h"
#include "update_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  UpdateUrl parsed;
  try {
    parsed = parse_update_url(fuzz::input(data, size));
  } catch (const ValueError&) {
    return 0;
  }
  const std::string& url = parsed.request_url;
  fuzz::require(url.starts_with("https://"), "an HTTPS address");
  const std::string authority = url.substr(8, url.find('/', 8) - 8);
  fuzz::require(authority.find('@') == std::string::npos, "no credentials");
  fuzz::require(url.find('#') == std::string::npos, "no fragment");
  fuzz::require(parsed.origin.port >= 1 && parsed.origin.port <= 65535, "a port");
  fuzz::require(parse_update_url(url).origin == parsed.origin, "the same origin again");
  return 0;
}
