// The restart on the program's own update service, over a real data root.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/update_fakes.h"
#include "ui/runctl/release_update_service.h"
#include "update/hand_off.h"
#include "update/install_native.h"

namespace varn::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

constexpr char kTarget[] = "windows-x64";

// A compiled release 1.19.22 whose data root holds the releases 1.19.22 and 1.19.23 and a pointer
// naming `pointed`.
struct CompiledRestart {
  explicit CompiledRestart(const std::string& pointed) {
    for (const char* version : {"1.19.22", "1.19.23"}) {
      const fs::path folder = dir.path() / "versions" / folder_of(version);
      fs::create_directories(folder);
      atomic_bytes(folder / "Varnlo.exe", "MZ");
    }
    atomic_bytes(dir.path() / "current.json", pointer_bytes(pointed, kTarget, folder_of(pointed)));
    UpdateContext ctx;
    ctx.version = "1.19.22";
    ctx.target = kTarget;
    ctx.data_root = dir.path();
    ctx.spawner = [this](const std::vector<std::string>& argv) { started.push_back(argv); };
    state.restart_required = true;
    jobs = std::make_unique<UpdateJobs>(
        UpdateJobsPorts{scheduler, window, std::make_shared<ReleaseUpdateService>(ctx)}, state,
        clock.as_clock(), "1.19.22", kTarget);
  }
  static std::string folder_of(const std::string& version) {
    return std::string(kTarget) + "-" + version + "-0123456789abcdef";
  }

  testing::TempDir dir;
  testing::CallLog log;
  testing::FakeUpdateWindow window{log};
  testing::FakeClock clock;
  test::ManualScheduler scheduler;
  UpdateState state;
  std::vector<std::vector<std::string>> started;
  std::unique_ptr<UpdateJobs> jobs;
};

TEST(ReleaseRestart, APointerToTheRunningVersionFailsAndTheWindowStays) {
  CompiledRestart rig("1.19.22");
  rig.jobs->restart();
  EXPECT_THAT(rig.log.calls(),
              ElementsAre("save_settings",
                          "update_hint Restart failed: Updated compiled app not found. Keep using "
                          "the current version. Close and relaunch manually."));
  EXPECT_TRUE(rig.started.empty());
}

TEST(ReleaseRestart, ANewerInstalledReleaseIsStartedThenTheWindowCloses) {
  CompiledRestart rig("1.19.23");
  rig.jobs->restart();
  const fs::path exe =
      rig.dir.path() / "versions" / CompiledRestart::folder_of("1.19.23") / "Varnlo.exe";
  EXPECT_THAT(rig.started, ElementsAre(ElementsAre(exe.string())));
  EXPECT_THAT(rig.log.calls(), ElementsAre("save_settings", "close"));
}

}  // namespace
}  // namespace varn::ui
