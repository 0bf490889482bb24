// The atomic replace of a settings file under a temporary name with a chosen suffix, for the
// shortcut file, whose temporary files are named ".varn-<random>.tmp".
//
//   atomic_bytes_with_suffix(folder / "Varnlo Settings.json", text, ".varn-", ".tmp");
//
// moves to core: a `suffix` parameter of atomic_bytes (core/file_io.h) makes this file redundant.
#pragma once

#include <filesystem>
#include <string_view>

namespace varn {

// atomic_bytes with a temporary name `prefix` + random part + `suffix`, created exclusively in the
// target's folder (never an existing file), written, closed, renamed over `path`, and removed in
// every case. The OS error of the failing step reaches the caller after the clean-up. Nothing is
// forced to disk.
void atomic_bytes_with_suffix(const std::filesystem::path& path, std::string_view content,
                              std::string_view prefix, std::string_view suffix);

}  // namespace varn
