// Liveness of another process, on a real child forked from the test program: the health files
// of a start that was killed, and the process test on a running, ended and reaped child. Fork
// and zombies are POSIX-only: the Windows build leaves this file out.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "health/metrics.h"
#include "health/monitor.h"
#include "health/process_info.h"
#include "health_fixtures.h"
#include "platform/sim/world.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::kInstallation;
using testing::read_file;
using testing::SinkLog;
using testing::TempDir;

TEST(HealthFilesChild, KilledStartIsReportedAsUncleanExit) {
  TempDir dir;
  const fs::path folder = dir.path() / "Varnlo Health";
  ChildProcess child([&](ChildProcess::Tell tell) {
    HealthMonitor start(folder, [](Json) { return true; });
    start.bind({{"event", "start"}}, kInstallation);
    start.persist();
    tell(start.instance());
  });
  const std::string instance = child.message();
  const Json file = Json::parse(read_file(folder / (instance + ".json")));
  EXPECT_EQ(file["pid"], child.pid());

  SinkLog sink;
  HealthMonitor parent(folder, sink.sink());  // the system's clocks and liveness test
  parent.bind({{"event", "start"}}, kInstallation);
  parent.replay();
  EXPECT_TRUE(sink.events.empty()) << "its writer still runs";

  child.kill();
  child.reap();
  parent.replay();
  ASSERT_EQ(sink.events.size(), 1u);
  const Json& e = sink.events[0];
  EXPECT_EQ(e["code"], "unclean_exit");
  EXPECT_EQ(e["id"], instance);
  EXPECT_EQ(e["client_time"], file["updated"]);
  EXPECT_EQ(e["health"]["instance"], instance);
  EXPECT_EQ(e["health"]["prior_session"], true);
  EXPECT_TRUE(fs::exists(folder / (instance + ".json"))) << "kept: it is among the newest 8";
}

TEST(ProcessAlive, RealChildRunningZombieAndReaped) {
  sim::World world;
  world.set_host_processes(true);
  WindowsApis apis(world.loader());
  ChildProcess child([](ChildProcess::Tell) {});
  const Json pid = child.pid();
  EXPECT_TRUE(process_alive(pid, apis)) << "running";
  child.kill();
  child.wait_exited();
  EXPECT_FALSE(process_alive(pid, apis)) << "a zombie has ended";
  child.reap();
  EXPECT_FALSE(process_alive(pid, apis)) << "a free pid names no process";
  std::ifstream max_file("/proc/sys/kernel/pid_max");
  std::int64_t pid_max = 0;
  ASSERT_TRUE(max_file >> pid_max);
  EXPECT_FALSE(process_alive(Json(pid_max), apis)) << "no pid reaches pid_max";
  EXPECT_TRUE(process_alive(Json(world.self_pid()), apis));
  EXPECT_EQ(world.open_kernel_handles(), 0u);
}

}  // namespace
}  // namespace varn
