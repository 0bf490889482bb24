#include "ui/runctl/release_update_service.h"

#include "ui/runctl/process_start.h"
#include "update/hand_off.h"
#include "update/install_files.h"
#include "update/update_check.h"
#include "update/update_os.h"

namespace varn::ui {

std::optional<Json> ReleaseUpdateService::check_update() { return varn::check_update(ctx_); }

Json ReleaseUpdateService::download_and_install(const Json& manifest) {
  return path_text(varn::download_and_install(ctx_, manifest, program_folder()));
}

std::optional<std::filesystem::path> ReleaseUpdateService::installed_entry(
    std::string_view target, std::string_view version) {
  return varn::installed_entry(target, version, ctx_.data_root);
}

std::vector<std::string> ReleaseUpdateService::launch_command(const std::filesystem::path& entry,
                                                              std::string_view target) {
  return varn::launch_command(entry, target);
}

std::filesystem::path ReleaseUpdateService::running_executable() {
  return varn::running_executable();
}

std::filesystem::path ReleaseUpdateService::program_folder() {
  return ctx_.program_folder.empty() ? varn::running_executable().parent_path()
                                     : ctx_.program_folder;
}

void ReleaseUpdateService::spawn(const std::vector<std::string>& argv,
                                 const std::optional<std::filesystem::path>& working_folder) {
  if (working_folder) {
    start_program_in(argv, *working_folder);
  } else if (ctx_.spawner) {
    ctx_.spawner(argv);
  } else {
    start_program(argv);
  }
}

}  // namespace varn::ui
