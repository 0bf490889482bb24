// native_files over arbitrary package bytes announced by a matching manifest: a refusal with a
// sentence, or a file map of distinct safe paths with allowed modes and a Windows executable. A
// safe path holds no control character, and no part that Windows would open as a device or as
// the long-named file a short name abbreviates.
#include <algorithm>
#include <cctype>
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
    for (const char c : f.path) {
      fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "no control character");
    }
    for (std::size_t start = 0; start <= f.path.size();) {
      const std::size_t end = std::min(f.path.find('/', start), f.path.size());
      const std::string part = f.path.substr(start, end - start);
      std::string stem = part.substr(0, part.find('.'));
      while (stem.ends_with(' ')) stem.pop_back();
      for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const bool port = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                        stem[3] >= '0' && stem[3] <= '9';
      const bool superscript_port =
          stem.size() == 5 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
          (stem.ends_with("\xC2\xB9") || stem.ends_with("\xC2\xB2") || stem.ends_with("\xC2\xB3"));
      fuzz::require(!port && !superscript_port && stem != "CON" && stem != "PRN" && stem != "AUX" &&
                        stem != "NUL" && stem != "CONIN$" && stem != "CONOUT$",
                    "no device name");
      for (std::size_t tilde = stem.find('~'); tilde != std::string::npos;
           tilde = stem.find('~', tilde + 1)) {
        fuzz::require(
            tilde + 1 == stem.size() || !std::isdigit(static_cast<unsigned char>(stem[tilde + 1])),
            "no short name");
      }
      start = end + 1;
    }
    if (f.path == "Varnlo.exe") {
      executable = f.mode == 493 && f.content.starts_with("MZ");
    }
  }
  fuzz::require(executable, "the Windows executable");
  return 0;
}
