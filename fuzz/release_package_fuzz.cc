// release_files over arbitrary package bytes announced by a matching feed entry: a refusal with a
// sentence, or exactly the three release files, each within its size cap, the program with one
// marker of the announced version.
#include <set>

#include "core/error.h"
#include "fuzz_input.h"
#include "update/release_files.h"
#include "update_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const std::string_view payload = fuzz::input(data, size);
  std::vector<ReleaseFile> files;
  try {
    files = release_files(payload, fuzz::script_manifest(payload));
  } catch (const ValueError& e) {
    fuzz::require(e.what()[0] != '\0', "a refusal has a sentence");
    return 0;
  }
  std::set<std::string> names;
  for (const ReleaseFile& f : files) {
    names.insert(f.name);
    fuzz::require(f.content.size() <= (f.name == kProgramFile ? kProgramCap : kMemberCap),
                  "a file within its cap");
    if (f.name == kProgramFile) {
      fuzz::require(version_markers(f.content) == std::vector<std::string>{"1.19.23"},
                    "one marker of the announced version");
    }
  }
  fuzz::require(names == std::set<std::string>(FILES.begin(), FILES.end()) && files.size() == 3,
                "exactly the release files");
  return 0;
}
