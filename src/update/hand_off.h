// The start-up hand-off to a newer installed compiled release, the command that starts it, and
// the trust store of a compiled release.
//
//   // First thing at a normal start, before any window or thread exists:
//   if (std::optional<int> status = hand_off_at_start(ctx)) return *status;   // 0: handed off
//   // ctx.ca_file and SSL_CERT_FILE now name this release's "certs/cacert.pem".
//
//   // The window's restart after an installed update:
//   if (!start_installed_release(ctx)) { /* the updated release was not found */ }
//
// The only program ever started is the executable of a release that "current.json" names and
// that passed every check of installed_entry; it gets no arguments (the running program's own,
// such as "--migrate-from=", are not passed on) and inherits working folder and environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_context.h"

namespace varn {

inline constexpr std::size_t kPointerLimit = 4096;
inline constexpr char kCaBundleFile[] = "cacert.pem";
inline constexpr char kCertificateVariable[] = "SSL_CERT_FILE";

// The main executable of the release "current.json" in `root` (the data root when empty) names,
// when the pointer is whole and valid for `target` and that release is newer than `current` (or
// equal, with `allow_same`) and its executable is a regular file, not a link. Any fault of the
// pointer or the release gives nullopt; only finding the data root can throw. Writes nothing.
std::optional<std::filesystem::path> installed_entry(std::string_view target,
                                                     std::string_view current,
                                                     const std::filesystem::path& root = {},
                                                     bool allow_same = false);

// The argument list that starts the release of `entry`: "/usr/bin/open", "-n" and the
// application bundle (the third folder above the executable) for a "macos-" target, else the
// executable alone.
std::vector<std::string> launch_command(const std::filesystem::path& entry,
                                        std::string_view target);

// A compiled release (ctx.target not empty): points SSL_CERT_FILE, which every TLS connection
// with default trust settings reads and every started program inherits, and ctx.ca_file, which
// the update fetch hands to libcurl itself, at "certs/cacert.pem" beside the running executable
// (in ctx.program_folder, else the executable's own folder). Does not check that the file exists.
// A folder release changes nothing. Changes the environment: call before any thread starts.
void setup_certificates(UpdateContext& ctx);

// Starts the newer installed release of ctx.target over ctx.version (from ctx.data_root, the data
// root when empty) through ctx.spawner, or start_program when it has none. False when there is
// none. A failure to start it propagates.
bool start_installed_release(const UpdateContext& ctx);

// The normal start of a compiled build: 0, the status the program exits with at once, after
// starting a newer installed release; otherwise nullopt after setup_certificates. A folder
// release does neither and gets nullopt.
std::optional<int> hand_off_at_start(UpdateContext& ctx);

}  // namespace varn
