// read_chat_settings over arbitrary file content: the defaults, or a record that the chat
// validator gives back unchanged.
#include <cmath>

#include "fuzz_input.h"
#include "settings/pickup_chat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const ChatSettings read = read_chat_settings(fuzz::fuzz_file(data, size));
  if (read == chat_defaults()) return 0;
  fuzz::require(std::isfinite(read.interval) && read.interval >= 1 && read.interval <= 300,
                "interval 1-300");
  try {
    fuzz::require(chat_settings(read.shortcut, read.interval) == read,
                  "the validator normalises a stored record again");
  } catch (const std::exception&) {
    fuzz::require(false, "the validator refuses a record the reader returned");
  }
  return 0;
}
