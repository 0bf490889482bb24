// Shared pieces of the settings fuzz targets: every reader takes a path, so each input is written
// as the whole content of a file of this process, and a broken property stops the run loudly.
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//     const std::filesystem::path& file = fuzz_file(data, size);
//     require(read_something(file) == expected, "what went wrong");
//     return 0;
//   }
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace varn::fuzz {

// A file of this process in the temporary folder, named after `role` and removed at exit.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& role)
      : path_(std::filesystem::temp_directory_path() /
              ("varnlo-fuzz-" + std::to_string(::getpid()) + "-" + role)) {}
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The fuzzer's input as the whole content of the process's input file.
inline const std::filesystem::path& fuzz_file(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile file("input");
  std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write the fuzz input file %s\n", file.path().c_str());
    std::abort();
  }
  return file.path();
}

// Stops the run with `what` when a property does not hold; libFuzzer keeps the input.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace varn::fuzz
