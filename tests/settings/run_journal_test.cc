#include "settings/run_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <string_view>

#include "core/error.h"
#include "support/temp_dir.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr char kStamp[] = "2024-05-01 14:03:22+0200";

class RunJournalTest : public ::testing::Test {
 protected:
  RunJournal journal() const {
    return RunJournal(dir_ / "Varnlo Run Log.jsonl", [] { return std::string(kStamp); });
  }
  std::filesystem::path log() const { return dir_ / "Varnlo Run Log.jsonl"; }
  std::filesystem::path previous() const { return dir_ / "Varnlo Run Log.previous.jsonl"; }

  TempDir dir_;
};

TEST(JournalTimeText, FormatsLocalTimeWithNumericOffset) {
  using namespace std::chrono;
  const sys_seconds noon = sys_days{2024y / May / 1} + 12h + 3min + 22s;
  struct Case {
    seconds offset;
    const char* text;
  };
  const Case cases[] = {
      {2h, "2024-05-01 14:03:22+0200"},
      {0s, "2024-05-01 12:03:22+0000"},
      {5h + 45min, "2024-05-01 17:48:22+0545"},
      {-(12h + 30min), "2024-04-30 23:33:22-1230"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(journal_time_text(noon + 250ms, c.offset), c.text) << c.text;
  }
}

TEST(JournalTimeText, LocalTimeHasTheStampShape) {
  // 'D' stands for a digit and 'S' for the offset's sign; everything else must match itself.
  constexpr std::string_view shape = "DDDD-DD-DD DD:DD:DDSDDDD";
  const std::string text = local_time_text();
  ASSERT_EQ(text.size(), shape.size()) << text;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[i];
    const bool ok = shape[i] == 'D'   ? std::isdigit(static_cast<unsigned char>(c)) != 0
                    : shape[i] == 'S' ? (c == '+' || c == '-')
                                      : c == shape[i];
    EXPECT_TRUE(ok) << text << " at " << i;
  }
}

TEST_F(RunJournalTest, FirstRecordCreatesOneCrLfLine) {
  RunJournal j = journal();
  EXPECT_FALSE(std::filesystem::exists(log()));
  const Json written = j.record("stop", {{"reason", "Stopped by user."}});
  EXPECT_EQ(read_file(log()),
            "{\"time\": \"2024-05-01 14:03:22+0200\", \"event\": \"stop\", "
            "\"reason\": \"Stopped by user.\"}\r\n");
  EXPECT_THAT(j.recent(), ElementsAre(written));
  EXPECT_EQ(j.last_stop(), written);
}

TEST_F(RunJournalTest, DetailsFollowTimeAndEventInTheGivenOrder) {
  RunJournal j = journal();
  Json details = Json::object();
  details["version"] = "1.19.22";
  details["clicks"] = 12;
  details["elapsed"] = 2.5;
  details["rate"] = 6.0;
  details["target"] = nullptr;
  details["reason"] = "Caf\xC3\xA9 full.";
  j.record("stop", details);
  EXPECT_EQ(read_file(log()),
            "{\"time\": \"2024-05-01 14:03:22+0200\", \"event\": \"stop\", \"version\": "
            "\"1.19.22\", \"clicks\": 12, \"elapsed\": 2.5, \"rate\": 6.0, \"target\": null, "
            "\"reason\": \"Caf\\u00e9 full.\"}\r\n");
  EXPECT_EQ(j.last_stop()->at("reason"), "Caf\xC3\xA9 full.");
  EXPECT_EQ(j.record("heartbeat", {}),
            (Json{{"time", "2024-05-01 14:03:22+0200"}, {"event", "heartbeat"}}));
}

TEST_F(RunJournalTest, RefusedRecordsTouchNoFile) {
  RunJournal j = journal();
  EXPECT_THROW(j.record("stop", {{"time", "now"}}), TypeError);
  EXPECT_THROW(j.record("stop", {{"event", "start"}}), TypeError);
  EXPECT_THROW(j.record("stop", Json::array({1, 2})), TypeError);
  EXPECT_THROW(j.record("stop", {{"reason", "\xFF"}}), TypeError);
  EXPECT_THROW(j.record("\xC3", {}), TypeError);
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(RunJournalTest, OsErrorsReachTheCaller) {
  RunJournal missing_folder(dir_ / "gone" / "log.jsonl", [] { return std::string(kStamp); });
  EXPECT_THROW(missing_folder.record("start"), OsError);
  EXPECT_TRUE(missing_folder.recent().empty());
  EXPECT_EQ(missing_folder.last_stop(), std::nullopt);
}

// The stop line of the fixture's clock is this long, its line end counted once.
std::size_t stop_line_size() {
  return std::string(
             "{\"time\": \"2024-05-01 14:03:22+0200\", \"event\": \"stop\", "
             "\"reason\": \"r\"}")
             .size() +
         1;
}

TEST_F(RunJournalTest, AppendsWithoutRotatingWhenTheLineReachesTheLimitExactly) {
  const std::string filler(RunJournal::MAX_BYTES - stop_line_size(), 'x');
  write_file(log(), filler);
  journal().record("stop", {{"reason", "r"}});
  EXPECT_EQ(std::filesystem::file_size(log()), RunJournal::MAX_BYTES + 1);
  EXPECT_FALSE(std::filesystem::exists(previous()));
}

TEST_F(RunJournalTest, RotatesWhenTheLineWouldPassTheLimitByOne) {
  const std::string filler(RunJournal::MAX_BYTES - stop_line_size() + 1, 'x');
  write_file(log(), filler);
  write_file(previous(), "older generation\r\n");
  RunJournal j = journal();
  const Json written = j.record("stop", {{"reason", "r"}});
  EXPECT_EQ(read_file(previous()), filler);
  EXPECT_THAT(j.recent(), ElementsAre(written));
  EXPECT_EQ(std::filesystem::file_size(log()), stop_line_size() + 1);
}

TEST_F(RunJournalTest, LastStopIgnoresThePreviousGeneration) {
  RunJournal j = journal();
  j.record("stop", {{"reason", "old"}});
  std::filesystem::resize_file(log(), RunJournal::MAX_BYTES);
  j.record("start");
  EXPECT_TRUE(std::filesystem::exists(previous()));
  EXPECT_EQ(j.recent().size(), 1u);
  EXPECT_EQ(j.last_stop(), std::nullopt);
}

TEST_F(RunJournalTest, AnOversizedLineIsWrittenWholeAndRotatedAwayNext) {
  RunJournal j = journal();
  j.record("start");
  const std::string big(RunJournal::MAX_BYTES, 'y');
  j.record("heartbeat", {{"pad", big}});
  EXPECT_GT(std::filesystem::file_size(log()), RunJournal::MAX_BYTES);
  EXPECT_EQ(read_file(log()).find("\"start\""), std::string::npos);
  j.record("stop", {{"reason", "r"}});
  EXPECT_EQ(std::filesystem::file_size(log()), stop_line_size() + 1);
}

TEST_F(RunJournalTest, RecentSkipsBadLinesAndKeepsFileOrder) {
  write_file(log(),
             "{\"event\": \"start\", \"n\": 1}\r\n"
             "not json\n"
             "\r\n"
             "[1, 2]\r"
             "42\r\n"
             "{\"event\": \"stop\", \"n\": 2}\r"
             "\xFF\xFE{}\n"
             "{\"event\": 7}\n"
             "{\"event\": \"stop\", \"n\": 3}\n"
             "{\"event\": \"heartbeat\", \"n\": 4}");
  RunJournal j = journal();
  const std::vector<Json> records = j.recent();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].at("n"), 1);
  EXPECT_EQ(records[1].at("n"), 2);
  EXPECT_EQ(records[2].at("event"), 7);
  EXPECT_EQ(records[3].at("n"), 3);
  EXPECT_EQ(records[4].at("n"), 4);
  EXPECT_EQ(j.last_stop()->at("n"), 3);
}

// Each line is UTF-8 text: a byte-order mark or text in a wide encoding is no record of this
// journal, even where a settings file in that form would be read.
TEST_F(RunJournalTest, RecentReadsLinesAsUtf8Only) {
  write_file(log(),
             "{\"event\": \"start\", \"n\": 1}\r\n"
             "\xEF\xBB\xBF{\"event\": \"stop\", \"n\": 2}\r\n" +
                 std::string("{\0}\0", 4) + "\r\n" + std::string("\0\0\0{\0\0\0}", 8) +
                 "\r\n"
                 "{\"event\": \"heartbeat\", \"n\": 3}\r\n");
  RunJournal j = journal();
  const std::vector<Json> records = j.recent();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].at("n"), 1);
  EXPECT_EQ(records[1].at("n"), 3);
  EXPECT_EQ(j.last_stop(), std::nullopt);
}

TEST_F(RunJournalTest, RecentReadsOnlyTheLastWindow) {
  // A stop whose line starts before the window: its tail is a fragment and is dropped.
  const std::string tail = "{\"event\": \"heartbeat\"}\r\n";
  const std::string head = "{\"event\": \"stop\", \"pad\": \"";
  const std::string closing = "\"}\r\n";
  const std::size_t pad = RunJournal::kRecentBytes - tail.size() - closing.size() + 10;
  write_file(log(), head + std::string(pad, 'p') + closing + tail);
  RunJournal j = journal();
  EXPECT_THAT(j.recent(), ElementsAre(Json{{"event", "heartbeat"}}));
  EXPECT_EQ(j.last_stop(), std::nullopt);

  // A line that starts exactly at the window's first byte is read whole.
  const std::string first = "{\"event\": \"stop\", \"n\": 1}\r\n";
  const std::string middle(RunJournal::kRecentBytes - first.size() - tail.size(), ' ');
  write_file(log(), std::string(5000, 'z') + "\n" + first + middle + tail);
  EXPECT_EQ(j.recent().size(), 2u);
  EXPECT_EQ(j.last_stop()->at("n"), 1);
}

TEST_F(RunJournalTest, RecentOnAFolderIsEmpty) {
  std::filesystem::create_directory(log());
  EXPECT_TRUE(journal().recent().empty());
}

}  // namespace
}  // namespace varn
