// This start's health file and the report of earlier starts, in real temporary folders with
// set modification times.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "health/monitor.h"
#include "health/process_info.h"
#include "health_fixtures.h"
#include "platform/sim/world.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

namespace fs = std::filesystem;
using testing::FakeClock;
using testing::FakeWall;
using testing::kInstallation;
using testing::kOwner;
using testing::read_file;
using testing::SinkLog;
using testing::TempDir;
using testing::valid_record;
using testing::write_file;

constexpr std::int64_t kNow = 2000000000;  // the wall clock of these tests
constexpr std::int64_t kLivePid = 777;
constexpr std::int64_t kDeadPid = 4242;

std::string instance_of(int n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032x", n);
  return text;
}

// An earlier start's health file that is reported as "unclean_exit" as it stands.
Json stored(const std::string& instance) {
  return {{"owner", kOwner},
          {"pid", kDeadPid},
          {"updated", kNow - 60},
          {"clean", false},
          {"health", valid_record(instance)},
          {"event_id", instance}};
}

std::string padded(const Json& doc, std::size_t size) {
  std::string text = doc.dump();
  text.resize(size, ' ');  // JSON allows trailing blanks
  return text;
}

// Modification times count back from one moment, a second per rank: rank 0 is the newest.
class Ranks {
 public:
  void set(const fs::path& path, int rank) const {
    fs::last_write_time(path, now_ - std::chrono::seconds(10 + rank));
  }

 private:
  fs::file_time_type now_ = fs::file_time_type::clock::now();
};

class HealthFilesTest : public ::testing::Test {
 protected:
  HealthFilesTest() { world_.set_process(kLivePid, {.running = true}); }

  // A monitor over `folder` whose liveness test is process_alive on this test's world: pid
  // kLivePid runs, other pids name no process.
  std::unique_ptr<HealthMonitor> monitor(const fs::path& folder, AliveTest alive = {}) {
    if (!alive) alive = [this](const Json& pid) { return process_alive(pid, apis_); };
    return std::make_unique<HealthMonitor>(
        folder, sink_.sink(),
        HealthCollaborators{.clock = clock_.as_clock(),
                            .wall = wall_.as_wall(),
                            .sample = [] { return unmeasured_metrics(); },
                            .alive = std::move(alive)});
  }
  fs::path folder() const { return dir_.path() / "Varnlo Health"; }

  TempDir dir_;
  FakeClock clock_;
  FakeWall wall_{static_cast<double>(kNow)};
  sim::World world_;
  WindowsApis apis_{world_.loader()};
  SinkLog sink_;
};

TEST_F(HealthFilesTest, PersistBeforeBindWritesNothing) {
  auto m = monitor(folder());
  m->persist(true);
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(HealthFilesTest, PersistWritesOneCompactAsciiObjectInKeyOrder) {
  wall_.set(kNow + 0.99);
  auto m = monitor(folder());
  m->bind({{"event", "start"}}, kInstallation);
  m->persist();
  const std::string text = read_file(m->path());
  EXPECT_EQ(text.find_first_of(" \n\r\t"), std::string::npos) << text;
  const Json doc = Json::parse(text);
  EXPECT_EQ(doc.dump(), text) << "compact separators, nothing after the object";
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"owner", "pid", "updated", "clean", "health", "event_id"}));
  EXPECT_EQ(doc["owner"], kOwner);
  EXPECT_EQ(doc["pid"], current_process_id());
  EXPECT_EQ(doc["updated"], kNow) << "truncated";
  EXPECT_EQ(doc["clean"], false);
  EXPECT_EQ(validate_health(doc["health"])["prior_session"], false);
  EXPECT_EQ(doc["event_id"], m->instance());
  EXPECT_EQ(doc["health"]["instance"], m->instance());
  EXPECT_EQ(m->path().filename(), m->instance() + ".json");
}

TEST_F(HealthFilesTest, CleanOnlyWhenAskedOrClosedAndNothingFatal) {
  struct Case {
    bool clean, closed, fatal, written;
  } cases[] = {{false, false, false, false},
               {true, false, false, true},
               {false, true, false, true},
               {true, false, true, false},
               {false, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.clean << c.closed << c.fatal);
    auto m = monitor(folder());
    m->bind({{"event", "start"}}, kInstallation);
    if (c.closed) m->state().closed.set();
    m->state().fatal = c.fatal;
    m->persist(c.clean);
    EXPECT_EQ(Json::parse(read_file(m->path()))["clean"], c.written);
  }
}

TEST_F(HealthFilesTest, FailedWritesLeaveThePreviousFileAndRaiseNothing) {
  auto m = monitor(folder());
  m->bind({{"event", "start"}}, kInstallation);
  m->persist();
  const std::string before = read_file(m->path());
  wall_.set(kNow + 5);
  m->state().stack.store(Json::array({{{"module", "elsewhere"}, {"function", "f"}, {"line", 1}}}));
  EXPECT_NO_THROW(m->persist());
  EXPECT_EQ(read_file(m->path()), before) << "a record that fails validation";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{m->instance() + ".json"}) << "no temporary file left";

  // A folder that cannot be created: a file stands where its parent should be.
  write_file(dir_.path() / "blocked", "x");
  auto blocked = monitor(dir_.path() / "blocked" / "Varnlo Health");
  blocked->bind({{"event", "start"}}, kInstallation);
  EXPECT_NO_THROW(blocked->persist());
}

// One earlier start's file, alone in its folder: reported with the expected kind or not at all.
TEST_F(HealthFilesTest, ReplayReportsOnlyWhatItShould) {
  const std::string other_owner(64, 'e');
  struct Rule {
    const char* name;
    std::function<void(Json&)> change;
    const char* kind;      // nullptr: not reported
    std::size_t size = 0;  // the file padded to this many bytes (0: as written)
    bool link = false;     // a symbolic link to the file, kept outside the folder
  };
  const Rule rules[] = {
      {"unclean exit", [](Json&) {}, "unclean_exit"},
      {"closed after an exception",
       [](Json& f) {
         f["clean"] = true;
         f["health"]["failure"] = "os_error";
       },
       "previous_exception"},
      {"closed cleanly", [](Json& f) { f["clean"] = true; }, nullptr},
      {"unclean with a failure", [](Json& f) { f["health"]["failure"] = "app_error"; },
       "unclean_exit"},
      {"another owner", [&](Json& f) { f["owner"] = other_owner; }, nullptr},
      {"its writer still runs", [](Json& f) { f["pid"] = kLivePid; }, nullptr},
      {"pid 0", [](Json& f) { f["pid"] = 0; }, nullptr},
      {"pid negative", [](Json& f) { f["pid"] = -4; }, nullptr},
      {"pid boolean", [](Json& f) { f["pid"] = true; }, nullptr},
      {"pid text", [](Json& f) { f["pid"] = "4242"; }, nullptr},
      {"written now", [](Json& f) { f["updated"] = kNow; }, "unclean_exit"},
      {"30 days old", [](Json& f) { f["updated"] = kNow - 2592000; }, "unclean_exit"},
      {"30 days and a second", [](Json& f) { f["updated"] = kNow - 2592001; }, nullptr},
      {"a second in the future", [](Json& f) { f["updated"] = kNow + 1; }, nullptr},
      {"updated boolean", [](Json& f) { f["updated"] = true; }, nullptr},
      {"updated real", [](Json& f) { f["updated"] = static_cast<double>(kNow - 60); }, nullptr},
      {"clean not boolean", [](Json& f) { f["clean"] = 0; }, nullptr},
      {"a key more", [](Json& f) { f["note"] = ""; }, nullptr},
      {"a key fewer", [](Json& f) { f.erase("pid"); }, nullptr},
      {"event id of another start", [](Json& f) { f["event_id"] = instance_of(99); }, nullptr},
      {"stored record invalid", [](Json& f) { f["health"]["dropped"] = -1; }, nullptr},
      {"not JSON", [](Json& f) { f = "{"; }, nullptr},
      {"exactly 16384 bytes", [](Json&) {}, "unclean_exit", 16384},
      {"16385 bytes", [](Json&) {}, nullptr, 16385},
      {"a symbolic link", [](Json&) {}, nullptr, 0, true},
  };
  int n = 0;
  for (const Rule& r : rules) {
    SCOPED_TRACE(r.name);
    const fs::path here = dir_.path() / ("case" + std::to_string(++n));
    fs::create_directory(here);
    const std::string instance = instance_of(n);
    Json file = stored(instance);
    r.change(file);
    const std::string text = file.is_string() ? file.get<std::string>()
                             : r.size != 0    ? padded(file, r.size)
                                              : file.dump();
    const fs::path path = here / (instance + ".json");
    if (r.link) {
      write_file(dir_.path() / ("target" + std::to_string(n)), text);
      fs::create_symlink(dir_.path() / ("target" + std::to_string(n)), path);
    } else {
      write_file(path, text);
    }
    ASSERT_TRUE(r.size == 0 || fs::file_size(path) == r.size);

    sink_.events.clear();
    auto m = monitor(here);
    m->bind({{"event", "start"}}, kInstallation);
    m->replay();
    if (r.kind == nullptr) {
      EXPECT_TRUE(sink_.events.empty());
    } else {
      ASSERT_EQ(sink_.events.size(), 1u);
      const Json& e = sink_.events[0];
      EXPECT_EQ(e["code"], r.kind);
      EXPECT_EQ(e["id"], instance) << "the earlier start's id";
      EXPECT_EQ(e["client_time"], file["updated"]) << "its last update";
      Json expected = file["health"];
      expected["prior_session"] = true;
      EXPECT_EQ(e["health"], expected);
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << "the newest files are never deleted";
  }
}

// Places in the folder by modification time: the newest 16 may be reported, all beyond the
// newest 8 may be deleted once their writer has ended.
TEST_F(HealthFilesTest, ReplayWindowsAndDeletion) {
  enum Content {
    kReportable,
    kCleanClose,
    kOwn,
    kLive,
    kLarge,
    kNotJson,
    kList,
    kNoPid,
    kOther,
    kExactSize
  };
  struct Place {
    Content content;
    bool reported;
    bool kept;
  } places[] = {
      {kReportable, true, true},
      {kReportable, true, true},
      {kReportable, true, true},
      {kCleanClose, false, true},  // ended and unreported, but among the newest 8
      {kReportable, true, true},
      {kReportable, true, true},
      {kReportable, true, true},
      {kReportable, true, true},
      {kReportable, true, false},  // 9th: reported and deleted in one
                                   // call
      {kOwn, false, true},
      {kLive, false, true},
      {kLarge, false, true},
      {kNotJson, false, true},
      {kList, false, true},
      {kNoPid, false, true},
      {kOther, false, false},       // another owner's: never reported, still deleted
      {kReportable, false, false},  // 17th: never reported
      {kLive, false, true},
      {kExactSize, false, false},
  };
  // Alive unless the pid is a positive integer other than kLivePid: this process's own pid
  // counts as ended, so only the own-file rule keeps that file.
  auto m = monitor(folder(), [](const Json& pid) {
    const auto id = as_integer(pid);
    return !id || *id <= 0 || *id == kLivePid;
  });
  m->bind({{"event", "start"}}, kInstallation);
  m->persist();

  const Ranks ranks;
  std::vector<fs::path> paths;
  std::set<std::string> expected_reports;
  for (int rank = 0; rank < static_cast<int>(std::size(places)); ++rank) {
    const std::string instance = instance_of(rank + 1);
    Json file = stored(instance);
    std::string text;
    fs::path path = folder() / (instance + ".json");
    switch (places[rank].content) {
      case kReportable:
        break;
      case kCleanClose:
        file["clean"] = true;
        break;
      case kOwn:
        path = m->path();
        break;
      case kLive:
        file["pid"] = kLivePid;
        break;
      case kLarge:
        text = padded(file, 16385);
        break;
      case kNotJson:
        text = "not json";
        break;
      case kList:
        text = "[4242]";
        break;
      case kNoPid:
        file.erase("pid");
        break;
      case kOther:
        file["owner"] = std::string(64, 'e');
        break;
      case kExactSize:
        text = padded(file, 16384);
        break;
    }
    if (places[rank].content != kOwn) write_file(path, text.empty() ? file.dump() : text);
    ranks.set(path, rank);
    paths.push_back(path);
    if (places[rank].reported) expected_reports.insert(instance);
  }
  // Neither atomic_bytes' temporary files nor sub-folders hold health files.
  write_file(folder() / ".varn-install-abcd1234", stored(instance_of(90)).dump());
  fs::create_directory(folder() / "sub");
  write_file(folder() / "sub" / (instance_of(91) + ".json"), stored(instance_of(91)).dump());

  m->replay();
  std::set<std::string> reported;
  for (const Json& e : sink_.events) reported.insert(e["id"].get<std::string>());
  EXPECT_EQ(reported, expected_reports);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(fs::exists(paths[i]), places[i].kept) << "place " << i + 1;
  }
  EXPECT_TRUE(fs::exists(folder() / ".varn-install-abcd1234"));
  EXPECT_TRUE(fs::exists(folder() / "sub" / (instance_of(91) + ".json")));

  sink_.events.clear();
  m->replay();
  EXPECT_TRUE(sink_.events.empty()) << "each earlier start once per program start";
}

TEST_F(HealthFilesTest, RefusedReportIsOfferedAgainAndTheNextStartReportsAgain) {
  auto m = monitor(folder());
  m->bind({{"event", "start"}}, kInstallation);
  m->replay();  // no folder yet: nothing, quietly
  EXPECT_TRUE(sink_.events.empty());

  fs::create_directory(folder());
  write_file(folder() / (instance_of(1) + ".json"), stored(instance_of(1)).dump());
  sink_.accept = false;
  m->replay();
  m->replay();
  EXPECT_EQ(sink_.events.size(), 2u) << "refused: offered again";
  sink_.accept = true;
  m->replay();
  m->replay();
  EXPECT_EQ(sink_.events.size(), 3u) << "accepted: not again";

  auto next_start = monitor(folder());
  next_start->bind({{"event", "start"}}, kInstallation);
  next_start->replay();
  ASSERT_EQ(sink_.events.size(), 4u);
  EXPECT_EQ(sink_.events[3]["id"], sink_.events[2]["id"]);
}

// The UI thread, the watchdog and a failing thread at once: every record stays valid and the
// file whole (run under ThreadSanitizer too).
TEST_F(HealthFilesTest, ThreadsShareTheMonitor) {
  std::atomic<int> sent{0};
  HealthMonitor m(folder(),
                  [&](Json event) {
                    validate_health(event.at("health"));
                    ++sent;
                    return true;
                  },
                  {.clock = monotonic_clock(), .sample = [] { return unmeasured_metrics(); }});
  m.bind({{"event", "start"}}, kInstallation);
  std::thread ui([&] {
    for (int i = 0; i < 2000; ++i) {
      m.pulse();
      if (i % 200 == 0) m.bind({{"event", "run"}, {"n", i}}, kInstallation);
    }
  });
  std::thread watchdog([&] {
    for (int i = 0; i < 100; ++i) {
      Json sample = unmeasured_metrics();
      sample["threads"] = i;
      m.state().metrics.store(std::move(sample));
      m.emit("resource");
      m.persist();
      m.replay();
    }
  });
  std::thread failing([&] {
    for (int i = 0; i < 100; ++i) {
      Json frames = Json::array();
      for (int f = 0; f < i % 9; ++f) frames.push_back(valid_record()["stack"][0]);
      m.state().stack.store(std::move(frames));
      m.state().failure = i % 2 ? FailureClass::kAppError : FailureClass::kOsError;
      m.state().fault_time = kNow + i;
      m.emit("exception");
      m.persist();
    }
  });
  ui.join();
  watchdog.join();
  failing.join();
  EXPECT_EQ(sent, 200);
  const Json file = Json::parse(read_file(m.path()));
  EXPECT_NO_THROW(validate_health(file.at("health")));
}

}  // namespace
}  // namespace varn
