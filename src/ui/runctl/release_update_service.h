// The update service of the program: the self-update layer's check, installation, installed
// release lookup and launch command on one fixed UpdateContext, and the program starts of a
// restart.
//
//   auto service = std::make_shared<ReleaseUpdateService>(ctx);   // after setup_certificates
//   UpdateJobs jobs({scheduler, window, service}, update_state, clock, ctx.version, ctx.target);
//
// The context is copied and never changed, so the workers' calls and the user-interface thread's
// may run at the same time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "ui/runctl/update_jobs.h"
#include "update/update_context.h"

namespace varn::ui {

class ReleaseUpdateService final : public UpdateService {
 public:
  explicit ReleaseUpdateService(UpdateContext ctx) : ctx_(std::move(ctx)) {}

  std::optional<Json> check_update() override;
  // The installed path (a folder release's backup folder, a compiled release's executable) as
  // UTF-8 text.
  Json download_and_install(const Json& manifest) override;
  // Looked up in the context's data root (the user's when empty).
  std::optional<std::filesystem::path> installed_entry(std::string_view target,
                                                       std::string_view version) override;
  std::vector<std::string> launch_command(const std::filesystem::path& entry,
                                          std::string_view target) override;
  std::filesystem::path running_executable() override;
  // The context's program folder, else the running executable's folder.
  std::filesystem::path program_folder() override;
  // In `working_folder` through start_program_in; else through the context's spawner, or
  // start_program when it has none.
  void spawn(const std::vector<std::string>& argv,
             const std::optional<std::filesystem::path>& working_folder) override;

 private:
  const UpdateContext ctx_;
};

}  // namespace varn::ui
