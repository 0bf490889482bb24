#include "health/metrics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "health/process_info.h"
#include "health/record.h"
#include "platform/sim/world.h"

namespace varn {
namespace {

const std::set<std::string> kBaselines = {"baseline_rss_bytes", "baseline_private_bytes"};

// The keys at -1, in METRICS order, after checking that the map holds exactly the METRICS keys
// in that order.
std::set<std::string> unmeasured(const Json& m) {
  std::vector<std::string> keys;
  std::set<std::string> minus_one;
  for (const auto& [key, value] : m.items()) {
    keys.push_back(key);
    EXPECT_TRUE(is_integer(value)) << key;
    if (value == -1) minus_one.insert(key);
  }
  std::vector<std::string> expected;
  for (const HealthBound& b : METRICS) expected.push_back(std::string(b.key));
  EXPECT_EQ(keys, expected);
  return minus_one;
}

std::set<std::string> all_but_threads() {
  std::set<std::string> keys;
  for (const HealthBound& b : METRICS) keys.insert(std::string(b.key));
  keys.erase("threads");
  return keys;
}

std::set<std::string> with_baselines(std::set<std::string> keys) {
  keys.insert(kBaselines.begin(), kBaselines.end());
  return keys;
}

TEST(Resources, SampleMeasuresThisProcess) {
  sim::World world;
  WindowsApis apis(world.loader());
  const Json m = resources(apis);
  EXPECT_EQ(unmeasured(m), kBaselines);
  EXPECT_GT(m["rss_bytes"], 0);
  EXPECT_GE(m["peak_rss_bytes"], m["rss_bytes"]);
  EXPECT_GT(m["private_bytes"], 0);
  EXPECT_GT(m["system_total_bytes"], 0);
  EXPECT_LE(m["system_available_bytes"], m["system_total_bytes"]);
  EXPECT_GT(m["handles"], 0);
  EXPECT_EQ(m["gdi_objects"], 0) << "a fresh world holds no GDI object";
  EXPECT_EQ(m["threads"], live_program_threads());
  resources(apis);
  EXPECT_EQ(world.load_count("kernel32"), 1) << "bound once";
  EXPECT_EQ(world.load_count("user32"), 1);
}

TEST(Resources, BindingFailureLeavesAllButThreadsAndIsRetried) {
  struct Case {
    const char* library;
    bool missing_function;
  } cases[] = {{"kernel32", false}, {"psapi", false}, {"user32", false}, {"psapi", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + (c.missing_function ? " missing function" : ""));
    sim::World world;
    WindowsApis apis(world.loader());
    if (c.missing_function) {
      world.remove_function(c.library, "GetProcessMemoryInfo");
    } else {
      world.fail_load(c.library);
    }
    const Json failed = resources(apis);
    EXPECT_EQ(unmeasured(failed), all_but_threads());
    EXPECT_GE(failed["threads"], 1);
    world.restore_function(c.library, "GetProcessMemoryInfo");
    EXPECT_EQ(unmeasured(resources(apis)), kBaselines) << "the next call binds again";
    EXPECT_EQ(world.load_attempts(c.library), 2);
  }
}

TEST(Resources, FailingCallLeavesOnlyItsOwnMetrics) {
  struct Case {
    const char* function;
    std::int64_t result;
    std::set<std::string> unmeasured;
  } cases[] = {
      {"GetProcessMemoryInfo", 0, {"rss_bytes", "private_bytes", "peak_rss_bytes"}},
      {"GlobalMemoryStatusEx", 0, {"system_available_bytes", "system_total_bytes"}},
      {"GetProcessHandleCount", 0, {"handles"}},
      {"GetGuiResources", 0, {}},                      // a refusal reads 0, and 0 is kept
      {"GetGuiResources", 10000000, {}},               // at the bound
      {"GetGuiResources", 10000001, {"gdi_objects"}},  // above it: unmeasured, not the bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " -> " + std::to_string(c.result));
    sim::World world;
    WindowsApis apis(world.loader());
    world.fail(c.function, {.result = c.result});
    const Json m = resources(apis);
    EXPECT_EQ(unmeasured(m), with_baselines(c.unmeasured));
    if (std::string_view(c.function) == "GetGuiResources" && c.unmeasured.empty()) {
      EXPECT_EQ(m["gdi_objects"], c.result);
    }
  }
}

TEST(Resources, ThreadsCountTheProgramsLiveThreads) {
  const std::int64_t before = live_program_threads();
  std::promise<void> release;
  std::promise<void> running;
  ProgramThread worker = start_program_thread(AtExit::kJoin, [&] {
    running.set_value();
    release.get_future().wait();
  });
  running.get_future().wait();
  sim::World world;
  WindowsApis apis(world.loader());
  EXPECT_EQ(resources(apis)["threads"], before + 1);
  release.set_value();
  worker.join();
  EXPECT_EQ(live_program_threads(), before);
}

TEST(Resources, SuppressedStartsRunNothingAndHandlesActAsNeverStarted) {
  const std::int64_t before = live_program_threads();
  std::atomic<int> ran{0};
  {
    SuppressedThreadStarts outer;
    { SuppressedThreadStarts inner; }
    // Still suppressed after the inner scope: the scopes nest.
    EXPECT_FALSE(program_thread_starts_allowed());
    ProgramThread joined = start_program_thread(AtExit::kJoin, [&] { ran += 1; });
    ProgramThread abandoned = start_program_thread(AtExit::kAbandon, [&] { ran += 1; });
    for (const ProgramThread* t : {&joined, &abandoned}) {
      EXPECT_FALSE(t->started());
      EXPECT_FALSE(t->running());
    }
    EXPECT_EQ(live_program_threads(), before);
    joined.join();
  }
  EXPECT_EQ(ran.load(), 0);
  // Restored: the next start runs its body.
  EXPECT_TRUE(program_thread_starts_allowed());
  start_program_thread(AtExit::kJoin, [&] { ran += 1; }).join();
  EXPECT_EQ(ran.load(), 1);
}

TEST(ProcessAlive, ValuesThatAreNoProcessIdCountAsRunning) {
  sim::World world;
  WindowsApis apis(world.loader());
  const Json values[] = {
      0, -5, "123", nullptr, true, false, 1.0, Json::array({1}), std::int64_t{1} << 40};
  for (const Json& pid : values) EXPECT_TRUE(process_alive(pid, apis)) << pid.dump();
  EXPECT_EQ(world.call_count("OpenProcess"), 0u);
}

TEST(ProcessAlive, AnswersOfTheSystem) {
  struct Case {
    const char* name;
    std::function<void(sim::World&)> arrange;
    bool alive;
  } cases[] = {
      {"running", [](sim::World& w) { w.set_process(500, {.running = true}); }, true},
      {"ended, its object still held",
       [](sim::World& w) { w.set_process(500, {.running = false}); }, false},
      {"no such process", [](sim::World&) {}, false},
      {"access denied",
       [](sim::World& w) { w.set_process(500, {.running = true, .refuse_access = true}); }, true},
      {"OpenProcess fails with 87",
       [](sim::World& w) {
         w.set_process(500, {});
         w.fail("OpenProcess", {.result = 0, .last_error = win32::ERROR_INVALID_PARAMETER});
       },
       false},
      {"OpenProcess fails otherwise",
       [](sim::World& w) { w.fail("OpenProcess", {.result = 0, .last_error = 31}); }, true},
      {"the wait fails",
       [](sim::World& w) {
         w.set_process(500, {.running = false});
         w.fail("WaitForSingleObject", {.result = win32::WAIT_FAILED});
       },
       true},
      {"kernel32 does not load", [](sim::World& w) { w.fail_load("kernel32"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::World world;
    WindowsApis apis(world.loader());
    c.arrange(world);
    EXPECT_EQ(process_alive(Json(500), apis), c.alive);
    EXPECT_EQ(world.open_kernel_handles(), 0u) << "every opened handle is closed";
    EXPECT_EQ(world.call_count("CloseHandle"), world.call_count("WaitForSingleObject"));
  }
}

TEST(ProcessAlive, MissingFunctionReachesTheCaller) {
  sim::World world;
  WindowsApis apis(world.loader());
  world.remove_function("kernel32", "OpenProcess");
  EXPECT_THROW(process_alive(Json(500), apis), win32::MissingFunction);
}

}  // namespace
}  // namespace varn
