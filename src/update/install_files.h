// Installation of a newer release, for either kind, and the folder release's own installer.
//
//   // On the install worker, with the entry the update check returned:
//   std::filesystem::path result = download_and_install(ctx, entry, ctx.program_folder);
//   // folder release:   <program folder>/Varnlo Update Backups/20261227-011500-k3x_9q2a
//   // compiled release: the installed release's main executable (download_native)
//
// A folder release replaces each file of FILES in the program folder through the atomic writer,
// after a copy of every file it replaces went into a new backup folder; when a replacement fails,
// the files already written are put back, newest first. The program keeps an executable mode.
#pragma once

#include <filesystem>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "update/release_files.h"
#include "update/update_context.h"

namespace varn {

inline constexpr char kBackupFolder[] = "Varnlo Update Backups";
inline constexpr unsigned kProgramMode = 0755;

inline constexpr char kAlreadyInstalled[] = "This release is already installed or older.";
inline constexpr char kIncompleteRelease[] = "Incomplete release. Nothing installed.";

// A compiled build (ctx.target not empty): download_native(ctx, manifest, ctx.target,
// ctx.version); `directory` plays no part. A folder release: validate_manifest again (against
// ctx.version and the feed's address; kAlreadyInstalled when not newer, before any download),
// fetch the package (at most 5 MiB), release_files, install_files into `directory`.
std::filesystem::path download_and_install(const UpdateContext& ctx, const Json& manifest,
                                           const std::filesystem::path& directory);

// Installs `files` (exactly the names of FILES, else kIncompleteRelease with nothing touched) into
// `directory` and returns the new backup folder "Varnlo Update Backups/<UTC stamp>-<8 random>"
// (0700). Every file is replaced whole; the program gets mode 0755, and a roll-back gives each
// file back its old bytes and permission bits (a file that was absent is deleted again). The
// error that stopped the installation propagates after the roll-back; an error of the roll-back
// itself propagates instead.
std::filesystem::path install_files(const std::filesystem::path& directory,
                                    const std::vector<ReleaseFile>& files,
                                    const WallClock& now = system_wall_clock());

}  // namespace varn
