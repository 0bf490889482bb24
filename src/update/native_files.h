// Verification of a compiled-release package in memory: its size and digest against the
// manifest, every member's path, type and size, the file index "Varnlo/release.json", each
// file's digest and mode, and the main executable.
//
//   std::vector<NativeFile> files = native_files(ctx, payload, manifest);
//   for (const NativeFile& f : files)
//     write_file_mode(app / text_path(f.path), f.content, static_cast<unsigned>(f.mode));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "update/update_context.h"

namespace varn {

inline constexpr std::uint64_t MAX_EXPANDED = 1073741824;
inline constexpr std::size_t kMaxMembers = 15000;
inline constexpr std::uint64_t kIndexLimit = 2097152;
inline constexpr char kIndexMember[] = "Varnlo/release.json";
// The folder beside the main executable that holds the release's CA bundle "cacert.pem".
inline constexpr char kCaBundleFolder[] = "certs";
// The settings files no package may carry (the data root's settings folder keeps them).
inline const std::vector<std::string> SETTINGS = {
    "Varnlo Settings.json", "Varnlo Preferences.json", "Varnlo Dialogs.json", "Varnlo Breaks.json",
    "Varnlo Pickup.json",   "Varnlo Loop.json",        "Varnlo Chat.json"};
// Source, header and object files of the program's own language, never shipped in a release.
inline const std::vector<std::string> kSourceEndings = {".cc", ".h", ".o"};

inline constexpr char kNativeMismatch[] = "Compiled release checksum mismatch.";
inline constexpr char kDuplicatePaths[] = "Duplicate compiled package paths.";
inline constexpr char kNativeTooLarge[] = "Compiled package is too large.";
inline constexpr char kUnsafePath[] = "Unsafe compiled package path.";
inline constexpr char kReservedPath[] = "Reserved compiled package path.";
inline constexpr char kLinksDevices[] = "Compiled package links/devices rejected.";
inline constexpr char kPrivateData[] = "Source or private data in compiled package.";
inline constexpr char kMissingIndex[] = "Missing compiled file index.";
inline constexpr char kIndexTooLarge[] = "Compiled file index too large.";
inline constexpr char kIndexVersion[] = "Compiled package version/platform mismatch.";
inline constexpr char kIndexMismatch[] = "Compiled file index mismatch.";
inline constexpr char kInvalidMetadata[] = "Invalid compiled file metadata.";
inline constexpr char kFileChecksum[] = "Compiled file checksum mismatch.";
inline constexpr char kMissingExecutable[] = "Missing compiled executable.";
inline constexpr char kNotWindowsExecutable[] = "Not a Windows executable.";
inline constexpr char kNotMacExecutable[] = "Not a Mac executable.";

struct NativeFile {
  std::string path;  // below "Varnlo/", "/" between parts
  std::string content;
  int mode = 420;  // 420 (0644) or 493 (0755)
  friend bool operator==(const NativeFile&, const NativeFile&) = default;
};

// "Varnlo.exe" for "windows-x64", else "Varnlo.app/Contents/MacOS/Varnlo".
std::string executable_relative(std::string_view target);

// The verified file map in the order of the index's "files" object. The first failing check
// throws its ValueError; the manifest's own errors (validate_native_manifest against its own
// "target"), the ZIP reader's and the JSON reader's pass through unchanged.
std::vector<NativeFile> native_files(const UpdateContext& ctx, std::string_view payload,
                                     const Json& manifest);

}  // namespace varn
