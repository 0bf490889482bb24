// Bounded reads and the atomic file writer.
//
//   auto bytes = read_capped(path, 4096);   // nullopt: missing or unreadable
//   if (bytes && bytes->size() > 4096) return;  // oversized, recognised without reading it whole
//   atomic_bytes(folder / "current.json", text);
//   atomic_bytes(folder / "Varnlo Preferences.json", text, ".varn-prefs-");
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace varn {

// Reads at most cap + 1 bytes of the file (looping over short reads). A result longer than cap
// means the file is larger than the cap. nullopt when the file cannot be opened or read, or is no
// regular file: the open never waits (a FIFO without a writer would block it for ever), and a
// FIFO, a device or a folder is refused before anything is read.
std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap);

// The last `count` bytes of a regular file (the whole file when it is shorter), opened and
// refused as read_capped does. nullopt when it cannot be opened or read.
std::optional<std::string> read_tail(const std::filesystem::path& path, std::size_t count);

// The JSON value of a settings file: nullopt when it is missing, unreadable, larger than cap, or
// not one JSON value in one of the encodings parse_json_text accepts.
std::optional<Json> read_json_file(const std::filesystem::path& path, std::size_t cap);

// The temporary-name prefix of the installer, health and loop-settings writes.
inline constexpr std::string_view kInstallTempPrefix = ".varn-install-";

// A temporary file of atomic_bytes last written longer ago than this was left by a writer that
// died between create and rename (no write takes this long).
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Replaces the whole content of `path` so readers see the old or the new bytes, never a mix: a
// temporary file `prefix` + 8 random characters of [a-z0-9_] + `suffix` is created exclusively
// (0600, not inherited) in the target's folder, written with one write, closed and renamed over
// the target. A failed write removes its temporary file; after a successful rename nothing is
// removed under the temporary name (it may by then be another writer's). The folder is never
// created. The OS error of the failing step reaches the caller (PermissionError for access
// errors).
//
// First, temporary files of the same shape (this prefix and suffix, regular files) that are older
// than kStaleTemporaryAge are removed from the folder: a kill between create and rename leaves
// one behind. That clean-up is best effort and never fails the write.
//
// `mode`: the permission bits the new file has from the moment it takes the target's place (an
// installed program stays executable); ignored where files carry no such bits.
void atomic_bytes(const std::filesystem::path& path, std::string_view content,
                  std::string_view prefix = kInstallTempPrefix, std::string_view suffix = {},
                  unsigned mode = 0600);

}  // namespace varn
