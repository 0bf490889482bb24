// read_preferences over arbitrary file content: the defaults, or a record that the preferences
// validator accepts and gives back unchanged.
#include "fuzz_input.h"
#include "settings/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const Json read = read_preferences(fuzz::fuzz_file(data, size));
  if (read == preference_defaults()) return 0;
  try {
    fuzz::require(validate_preferences(read) == read, "the validator keeps a stored record");
  } catch (const std::exception&) {
    fuzz::require(false, "the validator refuses a record the reader returned");
  }
  return 0;
}
