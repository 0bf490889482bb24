// Release packages of both kinds made by a test, with the feed entries that announce them, and a
// file-size limit that makes the next writes of this process fail part-way.
//
//   std::string zip = compiled_package(windows_files(), "1.19.23", "windows-x64");
//   Json entry = compiled_entry(ctx, zip, "1.19.23", "windows-x64");
//   std::string folder = folder_package("1.19.23");
//   Json feed = folder_entry(folder, "1.19.23", "https://127.0.0.1:4431/p.zip");
//   { FileSizeLimit limit(100); /* writes past byte 100 of any file fail with EFBIG */ }
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "support/update/zip_builder.h"
#include "update/update_context.h"

namespace varn::testing {

struct PackageFile {
  std::string path;  // below "Varnlo/"
  std::string content;
  int mode = 420;
  bool utf8_name = false;  // the member's name flagged as UTF-8 (else read as code page 437)
};

// A Windows release: "MZ" Varnlo.exe (493), a library (420) and certs/cacert.pem (420).
std::vector<PackageFile> windows_files();

// The compiled package: the file index "Varnlo/release.json" first, then the files in order,
// deflated (stored when `stored`, as a big package is made quickly).
std::string compiled_package(const std::vector<PackageFile>& files, const std::string& version,
                             const std::string& target, bool stored = false);

// The feed entry of that package on ctx's update server.
Json compiled_entry(const UpdateContext& ctx, const std::string& payload,
                    const std::string& version, const std::string& target);

// A member name no package may carry (path below "Varnlo/"), with the sentence a compiled
// package holding it is refused with: names Windows would open as another file than the one
// listed (cut at a zero byte, a device, a short name), and names with a control character.
struct RefusedName {
  std::string path;
  bool utf8_name;
  std::string compiled_error;
  bool control;  // the ZIP reader refuses it, for a package of either kind
};
std::vector<RefusedName> refused_names();

// Names that look like those above and are ordinary file names all the same.
std::vector<std::string> accepted_lookalike_names();

// A folder release's program: this system's executable signature and the version marker.
std::string folder_program(const std::string& version);

// The folder-release package of FILES: the program, "Start Varnlo.cmd" and the instructions, each
// content ending in the version so two releases differ in every file; `extra` members follow.
std::string folder_package(const std::string& version, const std::vector<ZipEntry>& extra = {});

Json folder_entry(const std::string& payload, const std::string& version, const std::string& url);

// Lowers this process's limit on file sizes for its lifetime (SIGXFSZ ignored meanwhile), so a
// write past `bytes` fails with EFBIG as on a full disk; both are put back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = nullptr;
};

}  // namespace varn::testing
