#include "health/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "health_fixtures.h"

namespace varn {
namespace {

using testing::kAccepted;
using testing::refusal;
using testing::valid_record;

constexpr char kFields[] = "Invalid health fields.";
constexpr char kInstance[] = "Invalid health instance.";
constexpr char kState[] = "Invalid health state.";
constexpr char kNumber[] = "Invalid health number.";
constexpr char kStack[] = "Invalid health stack.";
constexpr char kFrame[] = "Invalid health frame.";
constexpr char kFunction[] = "Invalid health function.";
constexpr char kLine[] = "Invalid health line.";

struct Mutation {
  std::string name;
  std::function<void(Json&)> change;
  std::string expected;
};

Json frame(Json module, Json function, Json line) {
  return {
      {"module", std::move(module)}, {"function", std::move(function)}, {"line", std::move(line)}};
}

void set_frame(Json& r, Json f) { r["stack"] = Json::array({std::move(f)}); }

std::vector<Mutation> mutations() {
  std::vector<Mutation> m = {
      {"valid", [](Json&) {}, kAccepted},
      // the key set
      {"one key more", [](Json& r) { r["extra"] = 0; }, kFields},
      {"one key fewer", [](Json& r) { r.erase("dropped"); }, kFields},
      {"a list", [](Json& r) { r = Json::array({1}); }, kFields},
      {"a string", [](Json& r) { r = "record"; }, kFields},
      {"nothing", [](Json& r) { r = nullptr; }, kFields},
      {"fields before instance",
       [](Json& r) {
         r.erase("stack");
         r["instance"] = 1;
       },
       kFields},
      // the instance
      {"uppercase instance", [](Json& r) { r["instance"] = std::string(32, 'A'); }, kInstance},
      {"31 digits", [](Json& r) { r["instance"] = std::string(31, 'a'); }, kInstance},
      {"33 digits", [](Json& r) { r["instance"] = std::string(33, 'a'); }, kInstance},
      {"not hex", [](Json& r) { r["instance"] = std::string(31, 'a') + "g"; }, kInstance},
      {"instance not text", [](Json& r) { r["instance"] = 12345; }, kInstance},
      {"instance before state",
       [](Json& r) {
         r["instance"] = "x";
         r["failure"] = "fatal";
       },
       kInstance},
      // the state
      {"prior_session 0", [](Json& r) { r["prior_session"] = 0; }, kState},
      {"prior_session 1", [](Json& r) { r["prior_session"] = 1; }, kState},
      {"prior_session true", [](Json& r) { r["prior_session"] = true; }, kAccepted},
      {"failure outside the table", [](Json& r) { r["failure"] = "fatal"; }, kState},
      {"failure not text", [](Json& r) { r["failure"] = 0; }, kState},
      {"state before numbers",
       [](Json& r) {
         r["failure"] = "fatal";
         r["rss_bytes"] = -2;
       },
       kState},
      // the numbers
      {"metric -1", [](Json& r) { r["handles"] = -1; }, kAccepted},
      {"metric -2", [](Json& r) { r["handles"] = -2; }, kNumber},
      {"number -1", [](Json& r) { r["uptime_ms"] = -1; }, kNumber},
      {"metric true", [](Json& r) { r["rss_bytes"] = true; }, kNumber},
      {"metric false", [](Json& r) { r["threads"] = false; }, kNumber},
      {"metric 1.0", [](Json& r) { r["threads"] = 1.0; }, kNumber},
      {"number true", [](Json& r) { r["queue_depth"] = true; }, kNumber},
      {"number 1.0", [](Json& r) { r["fault_time"] = 1.0; }, kNumber},
      {"number text", [](Json& r) { r["dropped"] = "0"; }, kNumber},
      {"above int64", [](Json& r) { r["rss_bytes"] = std::uint64_t{1} << 63; }, kNumber},
      {"2^60 as unsigned", [](Json& r) { r["rss_bytes"] = std::uint64_t{1} << 60; }, kAccepted},
      {"numbers before stack",
       [](Json& r) {
         r["dropped"] = -1;
         r["stack"] = Json::object();
       },
       kNumber},
      // the stack
      {"empty stack", [](Json& r) { r["stack"] = Json::array(); }, kAccepted},
      {"stack a map", [](Json& r) { r["stack"] = Json::object(); }, kStack},
      {"stack text", [](Json& r) { r["stack"] = "tick"; }, kStack},
      {"8 frames",
       [](Json& r) {
         r["stack"] = Json::array();
         for (int i = 0; i < 8; ++i) r["stack"].push_back(frame("runtime", "runtime", 0));
       },
       kAccepted},
      {"9 frames",
       [](Json& r) {
         r["stack"] = Json::array();
         for (int i = 0; i < 9; ++i) r["stack"].push_back(frame("runtime", "runtime", 0));
       },
       kStack},
      // each frame: its shape and module
      {"frame a list",
       [](Json& r) {
         set_frame(r, Json::array({"varn_health", "tick", 1}));
       },
       kFrame},
      {"frame with a fourth key",
       [](Json& r) {
         Json f = frame("varn_health", "tick", 1);
         f["file"] = "x";
         set_frame(r, f);
       },
       kFrame},
      {"frame without line", [](Json& r) { r["stack"][0].erase("line"); }, kFrame},
      {"module outside the table", [](Json& r) { set_frame(r, frame("varn_other", "tick", 1)); },
       kFrame},
      {"module not text", [](Json& r) { set_frame(r, frame(7, "tick", 1)); }, kFrame},
      {"module runtime", [](Json& r) { set_frame(r, frame("runtime", "runtime", 0)); }, kAccepted},
      {"frame before function", [](Json& r) { set_frame(r, frame("nowhere", "1x", -1)); }, kFrame},
      // its function
      {"function of 64",
       [](Json& r) { set_frame(r, frame("varn_health", std::string(64, 'f'), 1)); }, kAccepted},
      {"function of 65",
       [](Json& r) { set_frame(r, frame("varn_health", std::string(65, 'f'), 1)); }, kFunction},
      {"function from a digit", [](Json& r) { set_frame(r, frame("varn_health", "9tick", 1)); },
       kFunction},
      {"function empty", [](Json& r) { set_frame(r, frame("varn_health", "", 1)); }, kFunction},
      {"function with a dot", [](Json& r) { set_frame(r, frame("varn_health", "a.b", 1)); },
       kFunction},
      {"function not text", [](Json& r) { set_frame(r, frame("varn_health", 3, 1)); }, kFunction},
      {"<genexpr>", [](Json& r) { set_frame(r, frame("varn_health", "<genexpr>", 1)); }, kFunction},
      {"<module>", [](Json& r) { set_frame(r, frame("varn_health", "<module>", 1)); }, kAccepted},
      {"<lambda>", [](Json& r) { set_frame(r, frame("varn_health", "<lambda>", 1)); }, kAccepted},
      {"_under_9", [](Json& r) { set_frame(r, frame("varn_health", "_under_9", 1)); }, kAccepted},
      {"function before line", [](Json& r) { set_frame(r, frame("varn_health", "<x>", -1)); },
       kFunction},
      // its line
      {"line -1", [](Json& r) { set_frame(r, frame("varn_health", "tick", -1)); }, kLine},
      {"line 1000001", [](Json& r) { set_frame(r, frame("varn_health", "tick", 1000001)); }, kLine},
      {"line true", [](Json& r) { set_frame(r, frame("varn_health", "tick", true)); }, kLine},
      {"line 1.0", [](Json& r) { set_frame(r, frame("varn_health", "tick", 1.0)); }, kLine},
      {"line 0", [](Json& r) { set_frame(r, frame("varn_health", "tick", 0)); }, kAccepted},
      {"line 1000000", [](Json& r) { set_frame(r, frame("varn_health", "tick", 1000000)); },
       kAccepted},
      {"second frame bad", [](Json& r) { r["stack"].push_back(frame("varn_health", "tick", -1)); },
       kLine},
  };
  for (std::string_view module : MODULES) {
    m.push_back({"module " + std::string(module),
                 [module](Json& r) { set_frame(r, frame(std::string(module), "f", 1)); },
                 kAccepted});
  }
  for (std::string_view failure : FAILURES) {
    m.push_back({"failure " + std::string(failure),
                 [failure](Json& r) { r["failure"] = std::string(failure); }, kAccepted});
  }
  // Every integer key at its bound passes and one above fails.
  const auto bounds = [&](const auto& table) {
    for (const HealthBound& b : table) {
      const std::string key(b.key);
      m.push_back({key + " at bound", [key, b](Json& r) { r[key] = b.max; }, kAccepted});
      m.push_back({key + " above", [key, b](Json& r) { r[key] = b.max + 1; }, kNumber});
    }
  };
  bounds(METRICS);
  bounds(NUMBERS);
  return m;
}

TEST(ValidateHealth, FirstFailingRuleGivesItsSentence) {
  for (const Mutation& m : mutations()) {
    Json record = valid_record();
    m.change(record);
    EXPECT_EQ(refusal([&] { validate_health(record); }), m.expected) << m.name;
  }
}

TEST(ValidateHealth, ValidRecordComesBackAsTheSameObjectUnchanged) {
  const Json record = valid_record();
  const Json copy = record;
  const Json& result = validate_health(record);
  EXPECT_EQ(&result, &record);
  EXPECT_EQ(result, copy);
  EXPECT_EQ(result.dump(), copy.dump()) << "key order kept too";
}

TEST(HealthTables, FailureTextsFollowTheClasses) {
  EXPECT_EQ(failure_text(FailureClass::kNone), "none");
  EXPECT_EQ(failure_text(FailureClass::kMemoryError), "memory_error");
  EXPECT_EQ(failure_text(FailureClass::kOsError), "os_error");
  EXPECT_EQ(failure_text(FailureClass::kTkError), "tk_error");
  EXPECT_EQ(failure_text(FailureClass::kAppError), "app_error");
}

TEST(HealthTables, SourceFoldersMapOntoModules) {
  for (const SourceModule& s : SOURCE_MODULES) {
    EXPECT_NE(std::find(MODULES.begin(), MODULES.end(), s.module), MODULES.end()) << s.folder;
  }
  const std::pair<const char*, const char*> cases[] = {
      {"/work/varnlo/src/session/click_session.cc", "varn_clicker"},
      {"src/health/monitor.cc", "varn_health"},
      {"C:\\build\\src\\update\\fetch.cc", "varn_updates"},
      {"/b/src/platform/sim/world.cc", "varn_native"},
      {"/b/src/desktop/desktop.cc", "varn_native"},
      {"/b/src/ui/tk/interp.cc", "varn_clicker"},
      {"/home/src/varnlo/src/core/json.cc", "varn_clicker"},  // the last "src" counts
      {"/usr/include/c++/12/bits/stl_vector.h", "runtime"},
      {"/b/tests/health/monitor_test.cc", "runtime"},
      {"/b/src/monitor.cc", "runtime"},
      {"/b/src/unknown/x.cc", "runtime"},
      {"", "runtime"},
  };
  for (const auto& [path, module] : cases) EXPECT_EQ(module_of_source(path), module) << path;
}

}  // namespace
}  // namespace varn
