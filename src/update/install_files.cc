#include "update/install_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/file_io.h"
#include "update/fetch.h"
#include "update/install_native.h"
#include "update/update_check.h"
#include "update/update_os.h"

namespace varn {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kWrittenMode = 0600;  // the atomic writer's own bits

// One file of the program folder as it was before the installation.
struct OldFile {
  std::optional<std::string> content;  // nullopt: there was no file of that name
  unsigned mode = kWrittenMode;
};

// "%Y%m%d-%H%M%S-" of a moment in UTC.
std::string utc_stamp(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(moment);
  const auto day = floor<days>(seconds);
  const year_month_day date(day);
  const hh_mm_ss<std::chrono::seconds> time(seconds - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

OldFile read_old(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() != fs::file_type::regular) return {};  // absent, a folder, a dangling link
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw_fs_error(ec, "Cannot read", path);
  auto content = read_capped(path, static_cast<std::size_t>(size));
  if (!content) throw OsError("Cannot read " + path_text(path) + ".");
  if (content->size() > size) {
    throw OsError("Cannot read " + path_text(path) + ": it changed while it was read.");
  }
  return {std::move(content), static_cast<unsigned>(status.permissions() & fs::perms::mask)};
}

fs::path create_backup_folder(const fs::path& backups, const WallClock& now) {
  const std::string stamp = utc_stamp(now());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = backups / (stamp + random_name(8));
    if (create_private_folder(folder)) return folder;
  }
  throw OsError("Cannot create a backup folder in " + path_text(backups) + ".");
}

}  // namespace

fs::path download_and_install(const UpdateContext& ctx, const Json& manifest,
                              const fs::path& directory) {
  if (!ctx.target.empty()) return download_native(ctx, manifest, ctx.target, ctx.version);
  // The entry is checked again at install time, after the update check that found it.
  const std::optional<Json> entry = validate_manifest(manifest, ctx.version, feed_url(ctx));
  if (!entry) throw ValueError(kAlreadyInstalled);
  const std::string payload = fetch(ctx, entry->at("url").get_ref<const std::string&>(),
                                    static_cast<std::size_t>(kMaxReleaseSize));
  return install_files(directory, release_files(payload, *entry));
}

fs::path install_files(const fs::path& directory, const std::vector<ReleaseFile>& files,
                       const WallClock& now) {
  std::error_code ec;
  fs::path folder = fs::absolute(directory, ec);
  if (ec) throw_fs_error(ec, "Cannot find", directory);
  if (fs::path resolved = fs::weakly_canonical(folder, ec); !ec) folder = std::move(resolved);

  // The new contents in the order of FILES; any other set of names installs nothing.
  std::vector<const std::string*> contents;
  for (const std::string& name : FILES) {
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const ReleaseFile& f) { return f.name == name; });
    if (it == files.end()) throw ValueError(kIncompleteRelease);
    contents.push_back(&it->content);
  }
  if (files.size() != FILES.size()) throw ValueError(kIncompleteRelease);

  const fs::path backups = folder / kBackupFolder;
  fs::create_directory(backups, ec);
  if (ec) throw_fs_error(ec, "Cannot create the folder", backups);
  const fs::path backup = create_backup_folder(backups, now);

  // Every old file is read before anything is written.
  std::vector<OldFile> previous;
  for (const std::string& name : FILES) previous.push_back(read_old(folder / name));
  for (std::size_t i = 0; i < FILES.size(); ++i) {
    if (previous[i].content) {
      write_file_mode(backup / FILES[i], *previous[i].content, previous[i].mode);
    }
  }

  std::size_t changed = 0;  // FILES[0 .. changed) are written
  try {
    for (; changed < FILES.size(); ++changed) {
      const unsigned mode = FILES[changed] == kProgramFile ? kProgramMode : kWrittenMode;
      atomic_bytes(folder / FILES[changed], *contents[changed], kInstallTempPrefix, {}, mode);
    }
  } catch (...) {
    // Newest change first. Not guarded: a failing step's error replaces the first one, and the
    // names after it stay as installed.
    while (changed > 0) {
      --changed;
      const fs::path path = folder / FILES[changed];
      const OldFile& old = previous[changed];
      if (!old.content) {
        fs::remove(path, ec);
        if (ec) throw_fs_error(ec, "Cannot remove", path);
      } else {
        atomic_bytes(path, *old.content, kInstallTempPrefix, {}, old.mode);
      }
    }
    throw;
  }
  return backup;
}

}  // namespace varn
