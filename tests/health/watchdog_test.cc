// The watchdog step on a fake clock, driven by direct tick() calls, and one real thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "health/monitor.h"
#include "health/process_info.h"
#include "health_fixtures.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using testing::FakeClock;
using testing::FakeWall;
using testing::kInstallation;
using testing::TempDir;

// A monitor on a fake clock whose collaborators write what they are asked into one log: the
// sampler "sample", every snapshot "record" (through queue_stats), the replay's liveness test
// "replay", and the sink "event <kind>".
class WatchdogTest : public ::testing::Test {
 protected:
  WatchdogTest() { clock_.set(100000); }

  HealthMonitor& make(WatchdogTimes times = {}) {
    monitor_ = std::make_unique<HealthMonitor>(
        dir_.path(),
        [this](Json event) {
          log_.push_back("event " + event["code"].get<std::string>());
          events_.push_back(std::move(event));
          if (sink_throws_) throw OsError("sink down");
          return sink_accepts_;
        },
        HealthCollaborators{.clock = clock_.as_clock(),
                            .wall = wall_.as_wall(),
                            .sample =
                                [this] {
                                  log_.push_back("sample");
                                  Json m = unmeasured_metrics();
                                  m["rss_bytes"] = rss_;
                                  m["private_bytes"] = private_;
                                  return m;
                                },
                            .alive =
                                [this](const Json&) {
                                  log_.push_back("replay");
                                  return true;
                                },
                            .queue_stats =
                                [this] {
                                  log_.push_back("record");
                                  return QueueStats{};
                                },
                            .watchdog = times});
    return *monitor_;
  }
  HealthMonitor& bound() {
    HealthMonitor& m = make();
    m.bind(Json{{"event", "start"}}, kInstallation);
    return m;
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> k;
    for (const Json& e : events_) k.push_back(e["code"]);
    return k;
  }
  Json file() const { return *read_json_file(monitor_->path(), 1 << 20); }
  // One step `seconds` after the previous one, with the heartbeat `age` seconds old.
  void step_at(double seconds, double age) {
    clock_.advance(seconds);
    const double now = clock_.now();
    clock_.set(now - age);
    monitor_->pulse();
    clock_.set(now);
    monitor_->tick();
  }

  TempDir dir_;
  FakeClock clock_;
  FakeWall wall_{1700000000};
  std::vector<std::string> log_;
  std::vector<Json> events_;
  bool sink_accepts_ = true;
  bool sink_throws_ = false;
  std::int64_t rss_ = 5000, private_ = 7000;
  std::unique_ptr<HealthMonitor> monitor_;
};

TEST_F(WatchdogTest, UnboundStepsOnlyAdvanceTheStepTime) {
  HealthMonitor& m = make();
  clock_.advance(100);
  m.tick();
  EXPECT_EQ(m.state().tick_at.load(), clock_.now());
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(std::filesystem::exists(m.path()));
}

TEST_F(WatchdogTest, AStepDueForEverythingKeepsTheOrder) {
  // Another start's file, so the replay asks whether its writer still runs.
  HealthMonitor other(dir_.path(), [](Json) { return true; }, {.wall = wall_.as_wall()});
  other.bind(Json{{"event", "start"}}, kInstallation);
  other.persist();
  HealthMonitor& m = bound();
  step_at(1, 6);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"sample", "record", "replay", "record", "event ui_stall",
                                      "record", "record", "event resource"}));
  EXPECT_FALSE(file()["clean"]);
  EXPECT_EQ(m.state().last_sample.load(), clock_.now());
  EXPECT_EQ(m.state().last_send.load(), clock_.now());
}

TEST_F(WatchdogTest, Thresholds) {
  const struct {
    const char* what;
    double gap;    // since the previous step
    double age;    // of the heartbeat
    bool stalled;  // before the step
    const char* kind;
  } cases[] = {
      {"a gap of exactly 10 s is not late", 10, 0, false, ""},
      {"a longer one is", 10.001, 0, false, "watchdog_delayed"},
      {"late wins over a stall", 30, 30, false, "watchdog_delayed"},
      {"a heartbeat exactly 5 s old is a stall", 1, 5, false, "ui_stall"},
      {"one younger is not", 1, 4.999, false, ""},
      {"no second stall event", 1, 9, true, ""},
      {"exactly 2 s during a stall is no recovery yet", 1, 2, true, ""},
      {"younger is", 1, 1.999, true, "ui_recovered"},
      {"a fresh heartbeat without a stall sends nothing", 1, 0, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    HealthMonitor& m = bound();
    m.tick();  // sampled and the resource event sent: neither is due again for a while
    events_.clear();
    m.state().stalled.store(c.stalled);
    step_at(c.gap, c.age);
    EXPECT_EQ(kinds(), c.kind[0] ? std::vector<std::string>{c.kind} : std::vector<std::string>{});
  }
}

TEST_F(WatchdogTest, ResampleAndResourcePeriodsCountFromTheirLastTime) {
  HealthMonitor& m = bound();
  m.tick();
  log_.clear();
  events_.clear();
  step_at(10, 0);
  step_at(4.5, 0);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "sample"), 0);
  step_at(0.5, 0);  // exactly 15 s
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "sample"), 1);
  for (int i = 0; i < 44; ++i) step_at(1, 0);  // 59 s
  EXPECT_TRUE(events_.empty());
  step_at(1, 0);  // exactly 60 s
  EXPECT_EQ(kinds(), std::vector<std::string>{"resource"});

  // A refused event counts as sent; a sink that raises leaves it due.
  sink_accepts_ = false;
  for (int i = 0; i < 60; ++i) step_at(1, 0);
  EXPECT_EQ(kinds().size(), 2u);
  sink_throws_ = true;
  for (int i = 0; i < 59; ++i) step_at(1, 0);
  EXPECT_THROW(step_at(1, 0), OsError);
  EXPECT_THROW(m.tick(), OsError) << "still due";
  sink_throws_ = false;
  events_.clear();
  m.tick();
  EXPECT_EQ(kinds(), std::vector<std::string>{"resource"});
  events_.clear();
  m.tick();
  EXPECT_TRUE(events_.empty());
}

TEST_F(WatchdogTest, BaselinesAreTheFirstKnownValues) {
  HealthMonitor& m = bound();
  rss_ = -1;
  m.tick();
  Json metrics = *m.state().metrics.load();
  EXPECT_EQ(metrics["baseline_rss_bytes"], -1);
  EXPECT_EQ(metrics["baseline_private_bytes"], 7000);
  rss_ = 6000;
  private_ = 9000;
  step_at(15, 0);
  metrics = *m.state().metrics.load();
  EXPECT_EQ(metrics["baseline_rss_bytes"], 6000);
  EXPECT_EQ(metrics["baseline_private_bytes"], 7000) << "a baseline never changes";
  EXPECT_EQ(metrics["private_bytes"], 9000);
  EXPECT_EQ(m.snapshot()["baseline_rss_bytes"], 6000);
}

TEST_F(WatchdogTest, AStallAndItsRecoveryCarryTheStackOfTheUiThread) {
  HealthMonitor& m = bound();
  m.tick();
  events_.clear();
  // The UI thread (this one) is inside a marked scope of an own module while it stalls.
  step_at(1, 0);
  {
    StackMark mark;
    for (int i = 0; i < 7; ++i) step_at(1, i + 1.0);  // blocked for 7 s
  }
  step_at(1, 0.5);
  step_at(1, 0.5);
  ASSERT_EQ(kinds(), (std::vector<std::string>{"ui_stall", "ui_recovered"}));
  const Json& stall_stack = events_[0]["health"]["stack"];
  ASSERT_EQ(stall_stack.size(), 1u);
  EXPECT_EQ(stall_stack[0]["module"], "runtime") << "a test file is none of our modules";
  EXPECT_EQ(events_[1]["health"]["stack"], stall_stack);
  EXPECT_EQ(*m.state().stack.load(), Json::array());
  EXPECT_GE(events_[0]["health"]["ui_delay_ms"], 5000);
}

TEST_F(WatchdogTest, ALateStepEndsAStallWithoutRecoveryAndKeepsItsStack) {
  HealthMonitor& m = bound();
  m.tick();
  events_.clear();
  step_at(1, 6);
  ASSERT_EQ(kinds(), std::vector<std::string>{"ui_stall"});
  m.state().stack.store(Json::array({{{"module", "varn_health"}, {"function", "f"}, {"line", 1}}}));
  step_at(30, 36);  // the process was suspended
  ASSERT_EQ(kinds(), (std::vector<std::string>{"ui_stall", "watchdog_delayed"}));
  EXPECT_EQ(events_[1]["health"]["watchdog_gap_ms"], 30000);
  EXPECT_FALSE(m.state().stalled.load());
  EXPECT_EQ(m.state().pulse_at.load(), clock_.now());
  EXPECT_EQ(m.state().stack.load()->size(), 1u);
  step_at(1, 0);
  EXPECT_EQ(kinds().size(), 2u) << "no recovery for the stall the late step ended";
}

TEST_F(WatchdogTest, AFailingStallEventKeepsTheStallAndSkipsTheFileRewrite) {
  HealthMonitor& m = bound();
  m.tick();
  const auto written = std::filesystem::last_write_time(m.path());
  std::filesystem::last_write_time(m.path(), written - std::chrono::hours(1));
  sink_throws_ = true;
  clock_.advance(6);  // no heartbeat since the start
  EXPECT_THROW(m.tick(), OsError);
  EXPECT_TRUE(m.state().stalled.load());
  EXPECT_EQ(std::filesystem::last_write_time(m.path()), written - std::chrono::hours(1));
}

TEST_F(WatchdogTest, CloseWritesTheFinalFileCleanUnlessFatal) {
  HealthMonitor& m = bound();
  m.tick();
  EXPECT_FALSE(file()["clean"]);
  m.close();
  EXPECT_TRUE(file()["clean"]);
  m.persist();  // a step still running after close
  EXPECT_TRUE(file()["clean"]);
  m.close();  // again: the file once more
  EXPECT_TRUE(file()["clean"]);

  m.state().fatal.store(true);
  m.close();
  EXPECT_FALSE(file()["clean"]);
}

TEST(WatchdogThread, CloseEndsTheThreadWithinAboutASecond) {
  TempDir dir;
  HealthMonitor m(dir.path(), [](Json) { return true; }, {.watchdog = {.step = 0.05}});
  m.bind(Json{{"event", "start"}}, kInstallation);
  const std::int64_t before = live_program_threads();
  m.start();
  EXPECT_EQ(live_program_threads(), before + 1);
  // Steps run: the first bound one samples and writes the health file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(m.path()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(m.path()));

  HealthMonitor slow(dir.path(), [](Json) { return true; });  // the default one-second step
  slow.start();
  const auto closed = std::chrono::steady_clock::now();
  m.close();
  slow.close();
  while (live_program_threads() > before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(live_program_threads(), before);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace varn

namespace varn {
namespace {

TEST(WatchdogThread, DestroyingAStartedMonitorStopsItsThreadFirst) {
  TempDir dir;
  const std::int64_t before = live_program_threads();
  {
    HealthMonitor m(dir.path(), [](Json) { return true; }, {.watchdog = {.step = 0.001}});
    m.bind(Json{{"event", "start"}}, testing::kInstallation);
    m.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // steps run meanwhile
  }  // no close: the thread must not step on the freed monitor
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (live_program_threads() > before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_LE(live_program_threads(), before);
}

}  // namespace
}  // namespace varn
