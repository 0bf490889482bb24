// Where the window's files lie. The shortcut settings file "Varnlo Settings.json" is the anchor:
// every other settings file, the run journal, the installation identifier and the health folder
// lie in its folder.
//
//   std::filesystem::path anchor = choose_settings_path(
//       given, services.native_target, services.compiled_settings, program_folder());
//   SettingsFiles files = settings_files_beside(anchor);
//   read_preferences(files.preferences_path);
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace varn::ui {

inline constexpr std::string_view kSettingsFileName = "Varnlo Settings.json";
inline constexpr std::string_view kPreferencesFileName = "Varnlo Preferences.json";
inline constexpr std::string_view kRunLogFileName = "Varnlo Run Log.jsonl";
inline constexpr std::string_view kDialogsFileName = "Varnlo Dialogs.json";
inline constexpr std::string_view kBreaksFileName = "Varnlo Breaks.json";
inline constexpr std::string_view kHealthFolderName = "Varnlo Health";
inline constexpr std::string_view kPickupFileName = "Varnlo Pickup.json";
inline constexpr std::string_view kLoopFileName = "Varnlo Loop.json";
inline constexpr std::string_view kChatFileName = "Varnlo Chat.json";
inline constexpr std::string_view kInstallationFileName = "Varnlo Installation.txt";

// Every path of the settings folder, named as the window's fields are.
struct SettingsFiles {
  std::filesystem::path settings_path;         // shortcuts; the anchor
  std::filesystem::path preferences_path;      // the main pages' options
  std::filesystem::path run_log_path;          // held by the run journal
  std::filesystem::path dialog_settings_path;  // the dialog captures
  std::filesystem::path break_settings_path;   // pacing and breaks
  std::filesystem::path health_folder;         // held by the health monitor
  std::filesystem::path pickup_settings_path;
  std::filesystem::path loop_settings_path;  // relisting
  std::filesystem::path chat_settings_path;
  std::filesystem::path installation_path;  // the installation identifier
};

// Each file is `settings_path` with its last component replaced by the file's name, so all of
// them share its folder (a bare file name gives bare names: the current folder).
SettingsFiles settings_files_beside(const std::filesystem::path& settings_path);

// The settings path of a compiled release, or nullopt; may migrate files and throw OsError.
using CompiledSettings = std::function<std::optional<std::filesystem::path>()>;

// The settings file the window uses: `given` when there is one; else, in a compiled release (a
// non-empty `native_target`), what `compiled_settings` gives, when it gives a path; else
// "Varnlo Settings.json" in `program_folder`. `compiled_settings` is called only in the second
// case (and may be empty, counting as giving nothing); its errors pass on.
std::filesystem::path choose_settings_path(const std::optional<std::filesystem::path>& given,
                                           std::string_view native_target,
                                           const CompiledSettings& compiled_settings,
                                           const std::filesystem::path& program_folder);

// The folder of the running executable (the program folder). OsError when the system cannot say.
std::filesystem::path program_folder();

}  // namespace varn::ui
