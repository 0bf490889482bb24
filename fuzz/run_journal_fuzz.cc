// The journal's readers over arbitrary file content: `recent` gives only objects, and `last_stop`
// absent or the newest of them whose event is "stop".
#include "fuzz_input.h"
#include "settings/run_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const RunJournal journal(fuzz::fuzz_file(data, size), [] { return std::string(); });
  const std::vector<Json> records = journal.recent();
  std::optional<Json> newest_stop;
  for (const Json& record : records) {
    fuzz::require(record.is_object(), "records are objects");
    const auto event = record.find("event");
    if (event != record.end() && event->is_string() && *event == "stop") newest_stop = record;
  }
  fuzz::require(journal.last_stop() == newest_stop, "last_stop is the newest stop");
  return 0;
}
