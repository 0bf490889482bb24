// The health monitor's process metrics and liveness test over the real kernel32, psapi and
// user32 bindings (win32::system_loader), as the Windows program takes them. Wine reports some
// counters as 0 where Windows has a count (private bytes, handles): zeros pass here, a missing
// or out-of-range value does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "health/metrics.h"
#include "health/process_info.h"
#include "health/record.h"
#include "support/stand_in.h"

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
