#include "health/monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "health_fixtures.h"
#include "support/fake_clock.h"

namespace varn {
namespace {

using testing::FakeClock;
using testing::FakeWall;
using testing::keys_of;
using testing::kInstallation;
using testing::kOwner;
using testing::SinkLog;

bool is_hex_id(const Json& value) {
  if (!value.is_string()) return false;
  const std::string s = value.get<std::string>();
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

class MonitorTest : public ::testing::Test {
 protected:
  HealthMonitor& make() {
    monitor_ = std::make_unique<HealthMonitor>(
        "/nonexistent/Varnlo Health", sink_.sink(),
        HealthCollaborators{.clock = clock_.as_clock(),
                            .wall = wall_.as_wall(),
                            .sample = [] { return unmeasured_metrics(); },
                            .alive = [](const Json&) { return true; },
                            .queue_stats =
                                [this] {
                                  ++stats_calls_;
                                  return stats_;
                                }});
    return *monitor_;
  }

  FakeClock clock_;
  FakeWall wall_{1700000000.9};
  SinkLog sink_;
  QueueStats stats_;
  int stats_calls_ = 0;
  std::unique_ptr<HealthMonitor> monitor_;
};

TEST_F(MonitorTest, UnboundEmitMakesNoCall) {
  HealthMonitor& m = make();
  EXPECT_FALSE(m.emit("resource"));
  m.bind(Json::object(), kInstallation);  // bound, but with an empty run event
  EXPECT_FALSE(m.emit("resource"));
  m.bind(Json::array({1}), kInstallation);  // not an object: no base
  EXPECT_FALSE(m.emit("resource"));
  EXPECT_TRUE(sink_.events.empty());
  EXPECT_EQ(stats_calls_, 0) << "no snapshot was taken";
}

TEST_F(MonitorTest, EventReplacesTheRunEventsKeysInPlaceAndDropsItsTimings) {
  HealthMonitor& m = make();
  Json run = {{"event", "stop"},     {"id", "run-1"},          {"opening", 3},
              {"code", "user_stop"}, {"retry_timing", {1, 2}}, {"reason", "Stopped by user."},
              {"health", "old"},     {"client_time", 5},       {"reopen_ms", 900},
              {"clicks", 12}};
  m.bind(run, kInstallation);
  run["reason"] = "changed after bind";
  EXPECT_EQ(m.owner(), kOwner);

  ASSERT_TRUE(m.emit("resource"));
  ASSERT_EQ(sink_.events.size(), 1u);
  const Json& e = sink_.events[0];
  EXPECT_EQ(keys_of(e), (std::vector<std::string>{"event", "id", "code", "reason", "client_time",
                                                  "clicks", "health"}));
  EXPECT_EQ(e["event"], "health");
  EXPECT_TRUE(is_hex_id(e["id"]));
  EXPECT_EQ(e["code"], "resource");
  EXPECT_EQ(e["reason"], "Stopped by user.") << "the monitor keeps its own copy";
  EXPECT_EQ(e["client_time"], 1700000000) << "whole seconds, truncated";
  EXPECT_EQ(e["health"]["instance"], m.instance());
  EXPECT_EQ(validate_health(e["health"]), e["health"]);
  EXPECT_EQ(stats_calls_, 1);

  const Json first_id = e["id"];
  m.emit("resource");
  EXPECT_NE(sink_.events.at(1)["id"], first_id) << "a new id for every event";
}

TEST_F(MonitorTest, GivenRecordIdAndClientTimeAreKept) {
  HealthMonitor& m = make();
  m.bind({{"event", "start"}}, kInstallation);
  const Json given = testing::valid_record(std::string(32, 'b'));
  struct Case {
    const char* name;
    std::optional<Json> health;
    std::optional<std::string> id;
    std::optional<std::int64_t> client_time;
    bool fresh_record;
    const char* expected_id;  // nullptr: a new one
    std::int64_t expected_time;
  } cases[] = {
      {"all given", given, "c0ffee", 1600000000, false, "c0ffee", 1600000000},
      {"client_time 0", given, "c0ffee", 0, false, "c0ffee", 0},
      {"empty id", given, "", 7, false, nullptr, 7},
      {"empty record", Json::object(), std::nullopt, std::nullopt, true, nullptr, 1700000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.events.clear();
    ASSERT_TRUE(m.emit("unclean_exit", c.health, c.id, c.client_time));
    const Json& e = sink_.events.at(0);
    EXPECT_EQ(e["code"], "unclean_exit");
    if (c.fresh_record) {
      EXPECT_EQ(e["health"]["instance"], m.instance());
    } else {
      EXPECT_EQ(e["health"], given);
    }
    if (c.expected_id != nullptr) {
      EXPECT_EQ(e["id"], c.expected_id);
    } else {
      EXPECT_TRUE(is_hex_id(e["id"]));
    }
    EXPECT_EQ(e["client_time"], c.expected_time);
  }
}

TEST_F(MonitorTest, FailureStateResetsOnlyWhenTheOwnerChanges) {
  HealthMonitor& m = make();
  HealthState& s = m.state();
  const Json frames = Json::array({{{"module", "varn_health"}, {"function", "f"}, {"line", 3}}});
  const auto record_failure = [&] {
    s.failure = FailureClass::kOsError;
    s.fault_time = 1700000000;
    s.stack.store(frames);
    s.fatal = true;
  };
  const auto failure_kept = [&] {
    return s.failure == FailureClass::kOsError && s.fault_time == 1700000000 &&
           *s.stack.load() == frames;
  };
  const auto failure_cleared = [&] {
    return s.failure == FailureClass::kNone && s.fault_time == 0 && s.stack.load()->empty();
  };

  record_failure();  // while unbound
  m.bind({{"event", "start"}}, kInstallation);
  EXPECT_TRUE(failure_cleared()) << "the first bind";
  EXPECT_TRUE(s.fatal) << "fatal is never reset";

  record_failure();
  m.bind({{"event", "stop"}}, kInstallation);
  EXPECT_TRUE(failure_kept()) << "same installation";

  m.bind({{"event", "stop"}}, "ffeeddccbbaa99887766554433221100");
  EXPECT_TRUE(failure_cleared()) << "another installation";
  EXPECT_NE(m.owner(), kOwner);
}

TEST_F(MonitorTest, MillisecondsAreTruncatedAndClamped) {
  HealthMonitor& m = make();
  struct Case {
    double gap;
    std::int64_t ms;
  } gaps[] = {{0.0004, 0}, {1.9999, 1999},       {0.0016, 1},
              {-1.0, 0},   {1e9, 1000000000000}, {1e9 + 1, 1000000000000}};
  for (const Case& c : gaps) EXPECT_EQ(m.snapshot(c.gap)["watchdog_gap_ms"], c.ms) << c.gap;

  clock_.advance(65.4329);
  m.pulse();
  clock_.advance(1.9999);
  Json r = m.snapshot();
  EXPECT_EQ(r["uptime_ms"], 67432);
  EXPECT_EQ(r["ui_delay_ms"], 1999);
  EXPECT_EQ(r["watchdog_gap_ms"], 0);

  clock_.advance(-10);  // a heartbeat stamped after this reading
  EXPECT_EQ(m.snapshot()["ui_delay_ms"], 0);
  clock_.set(1000.0 + 2e9);
  EXPECT_EQ(m.snapshot()["uptime_ms"], 1000000000000);
}

TEST_F(MonitorTest, QueueStatsAreClamped) {
  HealthMonitor& m = make();
  struct Case {
    QueueStats stats;
    std::int64_t depth, dropped;
  } cases[] = {{{500, -3}, 128, 0},
               {{128, 1000000000}, 128, 1000000000},
               {{-1, 2000000000}, 0, 1000000000},
               {{7, 2}, 7, 2}};
  for (const Case& c : cases) {
    stats_ = c.stats;
    const Json r = m.snapshot();
    EXPECT_EQ(r["queue_depth"], c.depth) << c.stats.depth;
    EXPECT_EQ(r["dropped"], c.dropped) << c.stats.dropped;
  }
}

TEST_F(MonitorTest, RecordBeforeTheFirstSampleHasEveryKeyInOrder) {
  HealthMonitor& m = make();
  const Json r = m.snapshot();
  std::vector<std::string> expected;
  for (const HealthBound& b : METRICS) {
    expected.push_back(std::string(b.key));
    EXPECT_EQ(r[std::string(b.key)], -1) << b.key;
  }
  for (const char* k : {"instance", "prior_session", "uptime_ms", "ui_delay_ms", "watchdog_gap_ms",
                        "queue_depth", "dropped", "fault_time", "failure", "stack"}) {
    expected.push_back(k);
  }
  EXPECT_EQ(keys_of(r), expected);
  EXPECT_EQ(r["prior_session"], false);
  EXPECT_EQ(r["failure"], "none");
  EXPECT_EQ(r["stack"], Json::array());
}

TEST_F(MonitorTest, ErrorsOfTheRecordAndTheSinkReachTheCaller) {
  HealthMonitor& m = make();
  m.bind({{"event", "start"}}, kInstallation);
  m.state().stack.store(Json::array({{{"module", "elsewhere"}, {"function", "f"}, {"line", 1}}}));
  EXPECT_EQ(testing::refusal([&] { m.emit("resource"); }), "Invalid health frame.");
  m.state().stack.store(Json::array());
  for (const Json& bad_sample : {Json::array(), Json{{"rss_bytes", 1}}}) {
    m.state().metrics.store(bad_sample);
    EXPECT_EQ(testing::refusal([&] { m.snapshot(); }), "Invalid health fields.") << bad_sample;
  }
  EXPECT_TRUE(sink_.events.empty());

  HealthMonitor failing("/nonexistent", [](Json) -> bool { throw OsError("sink down"); },
                        {.clock = clock_.as_clock(), .wall = wall_.as_wall()});
  failing.bind({{"event", "start"}}, kInstallation);
  try {
    failing.emit("resource");
    ADD_FAILURE() << "no error";
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "sink down");
  }
}

}  // namespace
}  // namespace varn
