// read_pickup_settings over arbitrary file content: the defaults, or a record that the pickup
// validator (with stored bare function keys allowed, as the reader checks) gives back unchanged.
#include <cmath>

#include "fuzz_input.h"
#include "settings/pickup_chat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const PickupSettings read = read_pickup_settings(fuzz::fuzz_file(data, size));
  if (read == pickup_defaults()) return 0;
  fuzz::require(std::isfinite(read.rate) && read.rate >= 1 && read.rate <= 20, "rate 1-20");
  try {
    fuzz::require(pickup_settings(read.shortcut, read.rate, {}, true) == read,
                  "the validator normalises a stored record again");
  } catch (const std::exception&) {
    fuzz::require(false, "the validator refuses a record the reader returned");
  }
  return 0;
}
