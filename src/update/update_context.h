// Everything the update code takes from its surroundings, passed in instead of read from globals,
// so one test process can act as a folder release and as a compiled release of any version.
//
//   UpdateContext ctx;
//   ctx.version = "1.19.22";                   // build constant
//   ctx.target = "";                           // "" for a folder release, else "windows-x64"...
//   ctx.update_host = "updates.example.net";   // build setting; "host" or "host:port"
//   ctx.ca_file = "/etc/ssl/certs/ca-certificates.crt";
//   std::optional<Json> entry = check_update(ctx);
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace varn {

// Starts a program from an argument list without waiting for it (the hand-off after an update);
// an empty one means start_program (update_os.h).
using Spawner = std::function<void(const std::vector<std::string>& argv)>;

struct UpdateContext {
  std::string version;  // the running release version ("1.19.22")
  std::string target;   // the platform tag of a compiled release; empty for a folder release
  // The update server's authority, "host" or "host:port", from the build setting; empty when the
  // build names no update server (every check then fails with kNoUpdateHost).
  std::string update_host;
  // The only certificates that update connections trust. Verification is never switched off.
  std::filesystem::path ca_file;
  std::filesystem::path data_root;  // per-user data root; empty: data_root() (data_root.h)
  // The folder that holds the running executable (its "certs" folder, the settings to migrate);
  // empty: the folder of running_executable().
  std::filesystem::path program_folder;
  Spawner spawner;
  // Longest wait for connecting and for each read of a response (headers or body).
  std::chrono::milliseconds read_timeout{15000};
  // The floor under a trickling transfer: one whose bytes in any stretch of `floor_window` come
  // to fewer than `floor_bytes` fails as a time-out, however often a byte arrives.
  std::size_t floor_bytes = 1024;
  std::chrono::milliseconds floor_window{60000};
};

inline constexpr char kNoUpdateHost[] = "This build names no update server.";

// "https://" + update_host; throws ValueError kNoUpdateHost when the build names none.
std::string update_base(const UpdateContext& ctx);

}  // namespace varn
