// The restock and reopen timing records: milliseconds after the confirmed close, one decimal,
// in the order the marks were first stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "session/click_session.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::varn::testing::game_target;
using ::varn::testing::ScriptedCloseWorker;

std::vector<std::pair<std::string, double>> entries(const Marks& marks) {
  return {marks.begin(), marks.end()};
}

class TimingRecordsTest : public ::varn::testing::SessionFixture {
 protected:
  TimingRecordsTest() { session.start(game_target(), 4, 20); }
};

TEST_F(TimingRecordsTest, EmptyWithoutAConfirmedClose) {
  // A relisting hand-back stores reopen marks too, but no close.
  session.restock_events.set("first_permit", 1000.5);
  session.restock_events.set("store_verified", 1001.5);
  EXPECT_TRUE(session.restock_timings().empty());
  EXPECT_TRUE(session.reopen_timings().empty());

  session.restock_events.set("close_ok", std::nullopt);  // a worker without its time
  EXPECT_TRUE(session.restock_timings().empty());
}

TEST_F(TimingRecordsTest, MillisecondsAfterTheConfirmedClose) {
  session.restock_events.set("close_ok", 100.0);
  session.restock_events.set("closed_seen", 100.0874);
  session.restock_events.set("first_permit", 99.5);  // earlier than the base: 0.0
  session.restock_events.set("first_pair_complete", std::nullopt);
  session.restock_events.set("first_name_submitted", std::numeric_limits<double>::infinity());
  session.restock_events.set("store_verified", 101.23456);
  EXPECT_THAT(entries(session.restock_timings()),
              ElementsAre(Pair("closed_seen", 87.4), Pair("first_permit", 0.0),
                          Pair("store_verified", 1234.6)));
}

TEST_F(TimingRecordsTest, ReopenAddsTheClosingSide) {
  session.restock_events.set("close_ok", 100.0);
  session.restock_events.set("closed_seen", 100.05);
  session.restock_close_to_ok_ms = 250.0;
  session.restock_closure_ms = ClosureMetrics{12.34, 0.04, 2.26, 7.25};
  EXPECT_THAT(entries(session.reopen_timings()),
              ElementsAre(Pair("closed_seen", 50.0), Pair("close_click_to_ok", 250.0),
                          Pair("closure_capture_total", 12.3), Pair("closure_match_total", 0.0),
                          Pair("closure_max_check", 2.3), Pair("first_closed_observation", 7.2)));
}

// A stop while the worker waits for the store to go: no reopen yet, but the worker's figures.
TEST_F(TimingRecordsTest, StopDuringTheWorkersLastStage) {
  auto worker = std::make_unique<ScriptedCloseWorker>();
  worker->stage = CloseStage::kClosed;
  worker->started_at = 10.0;
  worker->confirmed_at = 10.3456;
  worker->closure_metrics.capture_total_ms = 4.56;
  worker->closure_metrics.max_check_ms = 1.25;
  session.reopen = std::move(worker);
  session.stop();
  EXPECT_TRUE(session.restock_timings().empty());
  // Not seen closed yet: no "first_closed_observation".
  EXPECT_THAT(entries(session.reopen_timings()),
              ElementsAre(Pair("closure_capture_total", 4.6), Pair("closure_match_total", 0.0),
                          Pair("closure_max_check", 1.2), Pair("close_click_to_ok", 345.6)));
}

TEST_F(TimingRecordsTest, LiveFiguresReplaceStoredOnesInTheirPlace) {
  session.restock_close_to_ok_ms = 100.0;
  session.restock_closure_ms = ClosureMetrics{1.0, 0.5, 0.25, std::nullopt};
  auto worker = std::make_unique<ScriptedCloseWorker>();
  worker->confirmed_at = 10.5;
  worker->closure_metrics = ClosureMetrics{2.0, 0.5, 0.25, 3.0};
  session.reopen = std::move(worker);
  // No started_at on the worker: the stored close time stays.
  EXPECT_THAT(entries(session.reopen_timings()),
              ElementsAre(Pair("close_click_to_ok", 100.0), Pair("closure_capture_total", 2.0),
                          Pair("closure_match_total", 0.5), Pair("closure_max_check", 0.2),
                          Pair("first_closed_observation", 3.0)));

  session.reopen->confirmed_at.reset();  // not yet confirmed: nothing live
  EXPECT_THAT(entries(session.reopen_timings()),
              ElementsAre(Pair("close_click_to_ok", 100.0), Pair("closure_capture_total", 1.0),
                          Pair("closure_match_total", 0.5), Pair("closure_max_check", 0.2)));
}

// The whole reopen through the tick: the close confirmed, the pair, the name, the store.
TEST_F(TimingRecordsTest, CompletedReopenWithoutACloseClickTime) {
  auto worker = std::make_unique<ScriptedCloseWorker>();
  worker->answers = {true};
  worker->confirmed_at = 1000.0;
  session.reopen = std::move(worker);
  tick_at(1000.1);
  tick_at(1000.12);
  EXPECT_THAT(entries(session.reopen_timings()),
              ElementsAre(Pair("closed_seen", 100.0), Pair("first_permit", 100.0),
                          Pair("first_pair_complete", 120.0), Pair("closure_capture_total", 0.0),
                          Pair("closure_match_total", 0.0), Pair("closure_max_check", 0.0)));
}

}  // namespace
}  // namespace varn
