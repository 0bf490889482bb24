// Verification of a folder-release package: the downloaded ZIP bytes against the feed entry that
// announced them, file by file, all in memory.
//
//   std::vector<ReleaseFile> files = release_files(payload, entry);   // throws on any fault
//
// The package holds exactly "Varnlo/" + each name of FILES. The program member must be an
// executable of this system (ELF here, MZ on Windows) carrying exactly one build-written marker
// "\0VARNLO-VERSION=<version>\0" whose text equals the entry's "version".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace varn {

inline const std::vector<std::string> FILES = {"varnlo", "Start Varnlo.cmd",
                                               "Varnlo Instructions.txt"};
inline constexpr char kProgramFile[] = "varnlo";
inline constexpr std::uint64_t kMemberCap = 1048576;
inline constexpr std::uint64_t kProgramCap = 5242880;

inline constexpr char kPackageMismatch[] = "Release size/checksum mismatch. Nothing installed.";
inline constexpr char kUnexpectedFiles[] = "Unexpected or duplicate files in release package.";
inline constexpr char kOversized[] = "Oversized file or symbolic link in release.";
inline constexpr char kVersionDiffers[] = "Package version differs from the release feed.";
inline constexpr char kNotAProgram[] = "The release program is not a program for this system.";

struct ReleaseFile {
  std::string name;  // bare file name, without "Varnlo/"
  std::string content;
  friend bool operator==(const ReleaseFile&, const ReleaseFile&) = default;
};

// The files in archive order. `manifest` is the entry validate_manifest accepted (its "size",
// "sha256" and "version" are used); `expected_files` nullopt means FILES.
std::vector<ReleaseFile> release_files(
    std::string_view payload, const Json& manifest,
    const std::optional<std::vector<std::string>>& expected_files = std::nullopt);

// The build-written version markers of a program image, in order of appearance: the text after
// each "\0VARNLO-VERSION=" up to the next zero byte (an unterminated one counts, as "").
std::vector<std::string> version_markers(std::string_view program);

// The executable signature of this system: "\x7F" "ELF" on POSIX systems, "MZ" on Windows.
std::string_view host_executable_signature();

}  // namespace varn
