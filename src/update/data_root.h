// The per-user data root of a compiled release and the migration of the settings files into it.
//
//   std::filesystem::path root = data_root();   // $LOCALAPPDATA/Varnlo, else ~/Varnlo
//   // At a normal start of a compiled build, before any setting is read:
//   std::filesystem::path settings = compiled_settings(ctx, {argv + 1, argv + argc});
//   // settings == root / "settings" / "Varnlo Settings.json"; the other settings files beside it
//
// Migration copies the known settings files (SETTINGS) that the settings folder lacks from the
// previous program folder, after a size and a JSON check, and never overwrites anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "update/update_context.h"

namespace varn {

inline constexpr char kDataFolder[] = "Varnlo";
inline constexpr char kSettingsFolder[] = "settings";
inline constexpr char kSettingsFile[] = "Varnlo Settings.json";
inline constexpr char kMigrateSwitch[] = "--migrate-from=";
inline constexpr std::uintmax_t kMigrationLimit = 32768;

inline constexpr char kNoPreviousFolder[] =
    "Previous Varnlo folder was not found. No settings migrated.";
inline constexpr char kMigrationLimitPrefix[] = "Settings file exceeds migration limit: ";
inline constexpr char kInvalidSettingsPrefix[] = "Cannot migrate invalid settings file: ";
inline constexpr char kInvalidSettingsSuffix[] = ". The original file is unchanged.";

// LOCALAPPDATA joined with "Varnlo" when that variable is set and not empty, else the home
// folder joined with "Varnlo". Computed at each call; nothing is created.
std::filesystem::path data_root();

// `root` when not empty, else data_root().
std::filesystem::path data_root_or(const std::filesystem::path& root);

// Copies each file of SETTINGS, in order, from `source` into the settings folder of `root` (the
// data root when empty), skipping names the settings folder already has in any form and sources
// that are links or not regular files. Returns the settings folder joined with
// "Varnlo Settings.json", whether or not that file exists. Throws OsError kNoPreviousFolder when
// `source` is not a folder (nothing created); an OsError naming the file for one over 32768 bytes
// or one that is not JSON (the parse error nested as its cause), after the files before it were
// copied; the system's OsError when a read, a folder or a write fails. A copy that fails leaves no
// file under the settings file's name.
std::filesystem::path migrate_settings(const std::filesystem::path& source,
                                       const std::filesystem::path& root = {});

// The settings path of a compiled build: migrates from the folder of the running executable
// (ctx.program_folder, else the executable's own folder), or from the folder the last argument
// "--migrate-from=<folder>" names (everything after the first "="), into ctx.data_root (the data
// root when empty). `args` are the command-line arguments after the program name.
std::filesystem::path compiled_settings(const UpdateContext& ctx,
                                        const std::vector<std::string>& args);

}  // namespace varn
