// parse_json_bytes over arbitrary bytes: a value error, or a value that reads back the same from
// its own UTF-8 text.
#include "core/error.h"
#include "fuzz_input.h"
#include "update/json_bytes.h"
#include "update_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  Json value;
  try {
    value = parse_json_bytes(fuzz::input(data, size));
  } catch (const ValueError&) {
    return 0;
  }
  fuzz::require(parse_json_bytes(value.dump()) == value, "the value reads back from its text");
  return 0;
}
