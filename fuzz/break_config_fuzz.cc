// read_break_config over arbitrary file content: the defaults, or a record that passes its own
// validation.
#include "fuzz_input.h"
#include "settings/break_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const BreakConfig read = read_break_config(fuzz::fuzz_file(data, size));
  if (read == BreakConfig{}) return 0;
  try {
    read.validate();
  } catch (const std::exception&) {
    fuzz::require(false, "validation refuses a record the reader returned");
  }
  return 0;
}
