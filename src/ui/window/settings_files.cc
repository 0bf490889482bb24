#include "ui/window/settings_files.h"

namespace varn::ui {

SettingsFiles settings_files_beside(const std::filesystem::path& settings_path) {
  const auto beside = [&settings_path](std::string_view name) {
    return std::filesystem::path(settings_path).replace_filename(std::filesystem::path(name));
  };
  SettingsFiles files;
  files.settings_path = settings_path;
  files.preferences_path = beside(kPreferencesFileName);
  files.run_log_path = beside(kRunLogFileName);
  files.dialog_settings_path = beside(kDialogsFileName);
  files.break_settings_path = beside(kBreaksFileName);
  files.health_folder = beside(kHealthFolderName);
  files.pickup_settings_path = beside(kPickupFileName);
  files.loop_settings_path = beside(kLoopFileName);
  files.chat_settings_path = beside(kChatFileName);
  files.installation_path = beside(kInstallationFileName);
  return files;
}

std::filesystem::path choose_settings_path(const std::optional<std::filesystem::path>& given,
                                           std::string_view native_target,
                                           const CompiledSettings& compiled_settings,
                                           const std::filesystem::path& program_folder) {
  if (given) return *given;
  if (!native_target.empty() && compiled_settings) {
    if (std::optional<std::filesystem::path> compiled = compiled_settings()) return *compiled;
  }
  return program_folder / std::filesystem::path(kSettingsFileName);
}

}  // namespace varn::ui
