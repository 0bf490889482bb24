#include "update/install_native.h"

#include <utility>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "update/data_root.h"
#include "update/fetch.h"
#include "update/native_feed.h"
#include "update/native_files.h"
#include "update/update_os.h"

namespace varn {

namespace fs = std::filesystem;

namespace {

// The staging folder of one installation, removed with whatever is still in it when the scope
// ends, normally or by an error. Links inside are removed, never followed.
class StagingFolder {
 public:
  explicit StagingFolder(const fs::path& versions)
      : path_(create_temp_folder(versions, kStagingPrefix)) {}
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const std::string& text_of(const Json& manifest, const char* key) {
  return manifest.at(key).get_ref<const std::string&>();
}

// True when `path` itself (not a link) is a regular file holding exactly `content`.
bool holds_exactly(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return false;
  const auto bytes = read_capped(path, content.size());
  return bytes && *bytes == content;
}

}  // namespace

std::string release_folder_name(const Json& manifest) {
  return text_of(manifest, "target") + "-" + text_of(manifest, "version") + "-" +
         text_of(manifest, "sha256").substr(0, 16);
}

std::string pointer_bytes(std::string_view version, std::string_view target,
                          std::string_view directory) {
  Json pointer = Json::object();
  pointer["version"] = version;
  pointer["target"] = target;
  pointer["directory"] = directory;
  return write_json_line(pointer);
}

fs::path download_native(const UpdateContext& ctx, const Json& manifest, std::string_view target,
                         std::string_view current) {
  const std::optional<Json> entry = validate_native_manifest(ctx, manifest, target, current);
  if (!entry) throw ValueError(kNotNewer);
  std::string payload = fetch(ctx, text_of(*entry, "url"), static_cast<std::size_t>(MAX_ARCHIVE));
  return install_native(ctx, std::move(payload), *entry);
}

fs::path install_native(const UpdateContext& ctx, std::string payload, const Json& manifest) {
  const std::vector<NativeFile> files = native_files(ctx, payload, manifest);
  // The archive is not needed past this point; the files hold every byte that gets written.
  std::string().swap(payload);

  const fs::path root = data_root_or(ctx.data_root);
  const fs::path versions = root / kVersionsFolder;
  std::error_code ec;
  fs::create_directories(versions, ec);
  if (ec) throw_fs_error(ec, "Cannot create the folder", versions);
  const std::string name = release_folder_name(manifest);
  const fs::path release = versions / name;
  {
    const StagingFolder staging(versions);
    const fs::path app = staging.path() / "app";
    fs::create_directory(app, ec);
    if (ec) throw_fs_error(ec, "Cannot create the folder", app);
    for (const NativeFile& file : files) {
      // The package check admits only plain relative paths below "Varnlo/".
      const fs::path path = app / text_path(file.path);
      fs::create_directories(path.parent_path(), ec);
      if (ec) throw_fs_error(ec, "Cannot create the folder", path.parent_path());
      write_file_mode(path, file.content, static_cast<unsigned>(file.mode));
    }

    const fs::file_type existing = fs::symlink_status(release, ec).type();
    if (existing == fs::file_type::none) throw_fs_error(ec, "Cannot look at", release);
    if (existing == fs::file_type::symlink) throw ValueError(kReleaseIsLink);
    if (existing != fs::file_type::not_found) {
      // An existing release folder is used only when it holds every file byte for byte; the
      // staged copy then goes with the staging folder.
      for (const NativeFile& file : files) {
        if (!holds_exactly(release / text_path(file.path), file.content)) {
          throw ValueError(kReleaseDiffers);
        }
      }
    } else {
      fs::rename(app, release, ec);
      if (ec) throw_fs_error(ec, "Cannot move the new release to", release);
    }
  }

  const std::string& target = text_of(manifest, "target");
  const fs::path executable = release / text_path(executable_relative(target));
  atomic_bytes(root / kPointerFile, pointer_bytes(text_of(manifest, "version"), target, name));
  return executable;
}

}  // namespace varn
