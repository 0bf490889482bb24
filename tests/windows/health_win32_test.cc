// The health monitor's process metrics and liveness test over the real kernel32, psapi and
// user32 bindings (win32::system_loader), as the Windows program takes them. Wine reports some
// counters as 0 where Windows has a count (private bytes, handles): zeros pass here, a missing
// or out-of-range value does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "health/metrics.h"
#include "health/monitor.h"
#include "health/process_info.h"
#include "health/record.h"
#include "support/stand_in.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn {
namespace {

TEST(RealHealthBindings, SampleMeasuresThisProcess) {
  const Json m = resources();
  std::vector<std::string> keys;
  for (const auto& [key, value] : m.items()) {
    keys.push_back(key);
    ASSERT_TRUE(is_integer(value)) << key;
    const bool baseline = key.rfind("baseline_", 0) == 0;
    EXPECT_EQ(value == -1, baseline) << key << " = " << value.dump();
  }
  std::vector<std::string> expected;
  for (const HealthBound& b : METRICS) expected.push_back(std::string(b.key));
  EXPECT_EQ(keys, expected);
  EXPECT_GT(m["rss_bytes"], 0);
  EXPECT_GE(m["peak_rss_bytes"], m["rss_bytes"]);
  EXPECT_GE(m["private_bytes"], 0);
  EXPECT_GT(m["system_total_bytes"], 0);
  EXPECT_LE(m["system_available_bytes"], m["system_total_bytes"]);
  EXPECT_GE(m["handles"], 0);
  EXPECT_GE(m["gdi_objects"], 0);
  EXPECT_GE(m["user_objects"], 0);
  EXPECT_EQ(m["threads"], live_program_threads());
}

// The counters are this process's own: they follow what it holds. Memory it touches shows in the
// working set; kernel handles, GDI and USER objects it makes show in their counts, except where
// Wine reports 0 for them before and after.
TEST(RealHealthBindings, CountersFollowWhatThisProcessHolds) {
  constexpr int kObjects = 40;
  constexpr std::size_t kTouched = 64u << 20;
  const Json before = resources();

  std::vector<char> memory(kTouched, 1);  // written, so every page is in the working set
  std::vector<HANDLE> events;
  std::vector<HBRUSH> brushes;
  std::vector<HMENU> menus;
  for (int i = 0; i < kObjects; ++i) {
    events.push_back(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    brushes.push_back(::CreateSolidBrush(RGB(i, 0, 0)));
    menus.push_back(::CreateMenu());
  }
  const Json after = resources();
  for (HANDLE e : events) ::CloseHandle(e);
  for (HBRUSH b : brushes) ::DeleteObject(b);
  for (HMENU m : menus) ::DestroyMenu(m);

  EXPECT_GE(after["rss_bytes"].get<std::int64_t>() - before["rss_bytes"].get<std::int64_t>(),
            static_cast<std::int64_t>(kTouched / 2))
      << "touched " << memory.size() << " bytes";
  EXPECT_GE(after["peak_rss_bytes"], after["rss_bytes"]);
  for (const char* key : {"handles", "gdi_objects", "user_objects"}) {
    const std::int64_t was = before[key].get<std::int64_t>();
    const std::int64_t is = after[key].get<std::int64_t>();
    if (was == 0 && is == 0) continue;  // not counted by Wine
    EXPECT_GE(is - was, kObjects) << key << ": " << was << " before, " << is << " after";
  }
}

// The monitor as the program makes it (its default collaborators) samples through the same
// bindings: its first watchdog step publishes this process's counters, takes the RSS baseline from
// them, and the health record and the health file carry them.
TEST(RealHealthBindings, MonitorSamplesThroughTheRealBindings) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("varnlo-health-win32-" + std::to_string(current_process_id()));
  std::filesystem::remove_all(folder);
  {
    HealthMonitor monitor(folder, [](const Json&) { return true; });
    monitor.bind(Json{{"event", "start"}}, "win32-health-test");
    monitor.tick();
    const Json metrics = *monitor.state().metrics.load();
    EXPECT_GT(metrics["rss_bytes"], 0);
    EXPECT_EQ(metrics["baseline_rss_bytes"], metrics["rss_bytes"]);
    EXPECT_GT(metrics["system_total_bytes"], 0);
    EXPECT_GT(monitor.snapshot()["rss_bytes"], 0);
    const std::optional<Json> file = read_json_file(monitor.path(), 1 << 20);
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->dump().find("\"baseline_rss_bytes\":" + metrics["rss_bytes"].dump()),
              std::string::npos)
        << file->dump();
    monitor.close();
  }
  std::filesystem::remove_all(folder);
}

TEST(RealHealthBindings, AnotherProgramIsAliveUntilItEnds) {
  testing::StandIn game;
  const Json pid = static_cast<std::int64_t>(game.pid());
  EXPECT_TRUE(process_alive(pid)) << "running";
  game.close();
  EXPECT_FALSE(process_alive(pid)) << "ended";
  EXPECT_TRUE(process_alive(Json(current_process_id())));
}

}  // namespace
}  // namespace varn
