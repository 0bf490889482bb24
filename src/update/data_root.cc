#include "update/data_root.h"

#include <exception>

#include "core/error.h"
#include "core/file_io.h"
#include "update/json_bytes.h"
#include "update/native_files.h"
#include "update/update_os.h"

namespace varn {

namespace fs = std::filesystem;

fs::path data_root() {
  // An empty LOCALAPPDATA counts as absent: it would put the data root in whatever folder the
  // program happened to be started from.
  const auto local = environment_variable("LOCALAPPDATA");
  const fs::path base = local && !local->empty() ? text_path(*local) : home_folder();
  return base / kDataFolder;
}

fs::path data_root_or(const fs::path& root) { return root.empty() ? data_root() : root; }

fs::path migrate_settings(const fs::path& source, const fs::path& root) {
  std::error_code ec;
  fs::path previous = source.empty() ? fs::current_path(ec) : fs::absolute(source, ec);
  if (!ec) {
    fs::path resolved = fs::weakly_canonical(previous, ec);
    if (!ec) previous = std::move(resolved);
  }
  const fs::path folder = data_root_or(root) / kSettingsFolder;
  if (ec || !fs::is_directory(previous, ec)) throw OsError(kNoPreviousFolder);
  fs::create_directories(folder, ec);
  if (ec) throw_fs_error(ec, "Cannot create the folder", folder);

  for (const std::string& name : SETTINGS) {
    const fs::path from = previous / name;
    const fs::path to = folder / name;
    // Whatever stands under the name (a file, a folder, a link, even a dangling one) is the
    // player's and stays.
    const fs::file_status present = fs::symlink_status(to, ec);
    if (present.type() == fs::file_type::none) throw_fs_error(ec, "Cannot look at", to);
    if (present.type() != fs::file_type::not_found) continue;
    if (fs::symlink_status(from, ec).type() != fs::file_type::regular) continue;

    const std::uintmax_t size = fs::file_size(from, ec);
    if (ec) throw_fs_error(ec, "Cannot read", from);
    if (size > kMigrationLimit) throw OsError(kMigrationLimitPrefix + name);
    const auto bytes = read_capped(from, kMigrationLimit);
    if (!bytes) throw OsError("Cannot read " + path_text(from) + ".");
    if (bytes->size() > kMigrationLimit) throw OsError(kMigrationLimitPrefix + name);
    try {
      parse_json_bytes(*bytes);
    } catch (const ValueError&) {
      std::throw_with_nested(OsError(kInvalidSettingsPrefix + name + kInvalidSettingsSuffix));
    }
    // A name that appeared meanwhile (another start migrating) is skipped like one found above.
    place_new_file(to, *bytes);
  }
  return folder / kSettingsFile;
}

fs::path compiled_settings(const UpdateContext& ctx, const std::vector<std::string>& args) {
  fs::path previous =
      ctx.program_folder.empty() ? running_executable().parent_path() : ctx.program_folder;
  for (const std::string& arg : args) {
    if (arg.starts_with(kMigrateSwitch)) {
      previous = text_path(std::string_view(arg).substr(std::string_view(kMigrateSwitch).size()));
    }
  }
  return migrate_settings(previous, ctx.data_root);
}

}  // namespace varn
