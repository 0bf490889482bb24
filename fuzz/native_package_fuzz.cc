// native_files over arbitrary package bytes announced by a matching manifest: a refusal with a
// sentence, or a file map of distinct safe paths with allowed modes and a Windows executable.
#include <set>

#include "core/error.h"
#include "fuzz_input.h"
#include "update/native_files.h"
#include "update_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varn;
  const std::string_view payload = fuzz::input(data, size);
  std::vector<NativeFile> files;
  try {
    files = native_files(fuzz::context(), payload, fuzz::native_manifest(payload));
  } catch (const ValueError& e) {
    fuzz::require(e.what()[0] != '\0', "a refusal has a sentence");
    return 0;
  }
  std::set<std::string> paths;
  bool executable = false;
  for (const NativeFile& f : files) {
    fuzz::require(paths.insert(f.path).second, "distinct paths");
    fuzz::require(f.mode == 420 || f.mode == 493, "an allowed mode");
    const std::string wrapped = "/" + f.path + "/";
    fuzz::require(
        wrapped.find("/../") == std::string::npos && wrapped.find("/./") == std::string::npos &&
            wrapped.find("//") == std::string::npos && f.path.find('\\') == std::string::npos,
        "a plain relative path");
    if (f.path == "Varnlo.exe") {
      executable = f.mode == 493 && f.content.starts_with("MZ");
    }
  }
  fuzz::require(executable, "the Windows executable");
  return 0;
}
