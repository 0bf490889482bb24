#include "ui/runctl/run_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/file_io.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "support/desktop/game_screen.h"
#include "support/fake_clock.h"
#include "support/ui/runctl/run_control_rig.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::FakeClock;
using ::varn::testing::GameScreen;
using ::varn::testing::RunControlRig;

std::string first_line(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TEST(RecordFieldsTest, ElapsedIsTheInteger0BeforeAnyStartAndNeverNegative) {
  FakeClock clock;
  GameScreen screen(clock);
  Desktop& desktop = screen.desktop;
  ClickSession session(desktop, clock.as_clock());
  EXPECT_EQ(write_json_line(record_fields(session, "1.19.22")),
            R"({"version": "1.19.22", "clicks": 0, "elapsed": 0, "retries": 0, "rate": 0.0})");

  session.started_s = clock.now() + 5;  // a clock reading below the start
  EXPECT_EQ(write_json_line(record_fields(session, "1.19.22").at("elapsed")), "0.0");

  session.started_s = clock.now() - 12.34;
  session.count = 40;
  session.current_rate = 3.5;
  session.auto_retry =
      std::make_unique<AutoRetry>(desktop, Target({1, 2}, {3, 4}, {0, 0, 9, 9}),
                                  DialogCalibration{}, std::vector<int>{17}, clock.as_clock());
  session.auto_retry->retries = 2;
  EXPECT_EQ(write_json_line(record_fields(session, "1.19.22")),
            R"({"version": "1.19.22", "clicks": 40, "elapsed": 12.3, "retries": 2, "rate": 3.5})");
}

TEST(RecordFieldsTest, OnlyStartsAndStopsQueueADiagnosticEvent) {
  struct Row {
    const char* journal;
    const char* event;
    const char* action;
  };
  for (const Row& row :
       {Row{"start", "start", "start"}, Row{"close_reopen_start", "start", "reopen"},
        Row{"chat_start", "start", "chat"}, Row{"pickup_start", "start", "pickup"},
        Row{"stop", "stop", "none"}}) {
    const auto mapped = diagnostic_of_record(row.journal);
    ASSERT_TRUE(mapped) << row.journal;
    EXPECT_EQ(mapped->event, row.event);
    EXPECT_EQ(mapped->action, row.action);
  }
  EXPECT_FALSE(diagnostic_of_record("heartbeat"));
  EXPECT_FALSE(diagnostic_of_record("opening_timing"));
}

TEST(LastStopTextTest, FormsTheLine) {
  struct Row {
    std::optional<Json> record;
    const char* text;
  };
  const Row rows[] = {
      {std::nullopt, "Last stop: no recorded stop yet."},
      {Json::object(), "Last stop: no recorded stop yet."},
      {Json{{"time", "2024-05-01 14:03:22+0200"}, {"reason", "Time limit reached."}},
       "Last stop (2024-05-01 14:03:22+0200): Time limit reached."},
      {Json{{"reason", "Time limit reached."}}, "Last stop (): Time limit reached."},
      {Json{{"time", "2024-05-01 14:03:22+0200"}}, "Last stop (2024-05-01 14:03:22+0200): Unknown"},
      {Json{{"time", 17}, {"reason", nullptr}}, "Last stop (17): null"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(last_stop_text(row.record), row.text)
        << (row.record ? row.record->dump() : std::string("none"));
  }
}

class RunRecordsTest : public ::testing::Test {
 protected:
  // A store-name handler on the run, as a permit run with naming has one.
  AutoName& attach_namer() {
    rig.session.auto_name =
        std::make_unique<AutoName>(rig.desktop, rig.game.target(), DialogCalibration{},
                                   "Varn Store", rig.session.stop_keys, rig.clock.as_clock());
    return *rig.session.auto_name;
  }
  RunControlRig rig;
};

TEST_F(RunRecordsTest, RecordsCarryTheCommonFieldsThenTheDetailsOnOneJournalLine) {
  Json details = Json::object();
  details["until_success"] = false;
  details["seconds"] = 20.0;
  ASSERT_TRUE(rig.control.record_run("start", details));
  EXPECT_EQ(first_line(rig.journal.path()),
            R"({"time": "2024-05-01 14:03:22+0200", "event": "start", "version": "1.19.22", )"
            R"("clicks": 0, "elapsed": 0, "retries": 0, "rate": 0.0, "until_success": false, )"
            R"("seconds": 20.0})");
  ASSERT_EQ(rig.diagnostics.names(), (std::vector<std::string>{"start"}));
  EXPECT_EQ(rig.diagnostics.events[0].at("action"), "start");
  EXPECT_EQ(rig.diagnostics.events[0].at("code"), "none");
}

TEST_F(RunRecordsTest, TheStopFollowsTheFinishedAndThenTheUnfinishedOpeningReports) {
  rig.start_pickup();
  AutoName& namer = attach_namer();
  namer.reports.push(Json{{"attempt", 1}, {"first_seen", 0.0}, {"confirmed", 41.5}});
  namer.attempt = 2;
  namer.marks.set("first_seen", rig.clock.now() - 0.25);
  namer.marks.set("stable", rig.clock.now() - 0.2);
  rig.control.stop();

  EXPECT_THAT(rig.record_events(),
              ElementsAre("pickup_start", "opening_timing", "opening_timing", "stop"));
  const std::vector<Json> records = rig.records();
  EXPECT_EQ(records[1].at("opening"),
            (Json{{"attempt", 1}, {"first_seen", 0.0}, {"confirmed", 41.5}}));
  EXPECT_EQ(records[2].at("opening"),
            (Json{{"attempt", 2}, {"first_seen", 0.0}, {"stable", 50.0}}));
  EXPECT_EQ(records[3].at("restock_ms"), Json::object());
  EXPECT_EQ(records[3].at("reopen_ms"), Json::object());
  EXPECT_THAT(rig.diagnostics.names(),
              ElementsAre("start", "opening_timing", "opening_timing", "stop"));
  EXPECT_EQ(rig.diagnostics.events[2].at("opening"), records[2].at("opening"));
  EXPECT_FALSE(rig.diagnostics.events[3].contains("opening"));
  EXPECT_TRUE(namer.reports.empty());
}

TEST_F(RunRecordsTest, APassDrainsFinishedReportsOnlyAndARunWithoutNamerWritesNone) {
  rig.open();
  rig.start_pickup();
  rig.advance_ms(15);
  AutoName& namer = attach_namer();
  namer.marks.set("first_seen", rig.clock.now());  // an attempt under way stays
  namer.reports.push(Json{{"attempt", 1}, {"first_seen", 0.0}});
  rig.advance_ms(15);
  EXPECT_THAT(rig.record_events(), ElementsAre("pickup_start", "opening_timing"));
  rig.session.auto_name.reset();
  rig.control.stop();
  EXPECT_THAT(rig.record_events(), ElementsAre("pickup_start", "opening_timing", "stop"));
}

// A folder where the journal file should be: every write fails, the runs do not.
TEST_F(RunRecordsTest, AJournalThatCannotBeWrittenLeavesTheRunWorking) {
  std::filesystem::create_directory(rig.journal.path());
  rig.open();
  rig.start_pickup();
  EXPECT_TRUE(rig.session.active);
  EXPECT_EQ(rig.variables.hint(), ClickSession::kPickupReason);
  EXPECT_EQ(rig.variables.last_stop(), kDiagnosticsNotSavedText);
  EXPECT_EQ(rig.diagnostics.names(), (std::vector<std::string>{"start"}));  // queued before

  rig.advance_ms(1000);
  EXPECT_GT(rig.session.count, 0);
  rig.control.stop();
  EXPECT_FALSE(rig.session.active);
  EXPECT_EQ(rig.variables.last_stop(), kDiagnosticsNotSavedText);
  EXPECT_EQ(rig.diagnostics.names().back(), "stop");
  EXPECT_FALSE(rig.control.record_run("heartbeat"));
}

TEST_F(RunRecordsTest, CopyWithoutRecords) {
  rig.control.copy_run_diagnostics();
  EXPECT_EQ(rig.view.clipboard, "Varnlo 1.19.22 local run diagnostics\nNo run records yet.");
  EXPECT_EQ(rig.variables.hint(),
            "Run diagnostics copied. Paste them into this chat to investigate the stop.");
}

TEST_F(RunRecordsTest, CopyTakesTheNewest50OldestFirst) {
  for (int i = 0; i < 120; ++i) {
    Json details = Json::object();
    details["n"] = i;
    rig.journal.record("heartbeat", details);
  }
  rig.control.copy_run_diagnostics();
  std::string expected = "Varnlo 1.19.22 local run diagnostics";
  for (int i = 70; i < 120; ++i) {
    expected += "\n{\"time\": \"2024-05-01 14:03:22+0200\", \"event\": \"heartbeat\", \"n\": " +
                std::to_string(i) + "}";
  }
  EXPECT_EQ(rig.view.clipboard, expected);
}

TEST_F(RunRecordsTest, CopyAfterARotationReadsOnlyTheCurrentFile) {
  Json big = Json::object();
  big["pad"] = std::string(RunJournal::MAX_BYTES - 100, 'x');
  rig.journal.record("heartbeat", big);
  Json small = Json::object();
  small["n"] = 1;
  rig.journal.record("heartbeat", small);  // would pass the size: the file rotates first
  ASSERT_TRUE(std::filesystem::exists(rig.journal.previous_path()));
  rig.control.copy_run_diagnostics();
  EXPECT_EQ(rig.view.clipboard,
            "Varnlo 1.19.22 local run diagnostics\n"
            R"({"time": "2024-05-01 14:03:22+0200", "event": "heartbeat", "n": 1})");
}

}  // namespace
}  // namespace varn::ui
