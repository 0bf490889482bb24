// Installation of a compiled release: each release lives whole in a folder of its own under the
// data root, and the pointer "current.json" names the one later starts hand over to.
//
//   // On the install worker, with the entry the update check returned:
//   std::filesystem::path exe = download_native(ctx, entry, ctx.target, ctx.version);
//   // <root>/versions/windows-x64-1.19.23-0123456789abcdef/Varnlo.exe, and <root>/current.json:
//   // {"version": "1.19.23", "target": "windows-x64", "directory": "windows-x64-1.19.23-0123..."}
//
// A release folder is made by one rename of a finished staging folder ("versions/.incoming-*",
// removed on every path) and never changed afterwards; the pointer is written last, whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"
#include "update/update_context.h"

namespace varn {

inline constexpr char kVersionsFolder[] = "versions";
inline constexpr char kPointerFile[] = "current.json";
inline constexpr char kStagingPrefix[] = ".incoming-";

inline constexpr char kNotNewer[] = "Compiled release is not newer.";
inline constexpr char kReleaseIsLink[] = "Installed release path is a link.";
inline constexpr char kReleaseDiffers[] = "Installed version differs; nothing switched.";

// target + "-" + version + "-" + the first 16 digits of the entry's SHA-256.
std::string release_folder_name(const Json& manifest);

// The pointer's exact bytes: one line, the three members in the order version, target,
// directory, ", " and ": " separators, non-ASCII as \u escapes, no final line break.
std::string pointer_bytes(std::string_view version, std::string_view target,
                          std::string_view directory);

// Validates `manifest` for `target` against `current` (kNotNewer when it is not newer; nothing is
// downloaded then), fetches its package (at most MAX_ARCHIVE bytes) and installs it into
// ctx.data_root (the data root when empty). Returns the installed main executable.
std::filesystem::path download_native(const UpdateContext& ctx, const Json& manifest,
                                      std::string_view target, std::string_view current);

// Verifies `payload` against the validated `manifest` (every error before anything is written),
// writes the release folder unless an identical one exists (kReleaseIsLink, kReleaseDiffers),
// then the pointer. The payload's memory is given back once the files are verified. Returns the
// release's main executable. Compares no versions.
std::filesystem::path install_native(const UpdateContext& ctx, std::string payload,
                                     const Json& manifest);

}  // namespace varn
