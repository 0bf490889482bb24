// The poll loop's delay after a tick: the first rule that applies decides, and a delay until a
// time is rounded up to whole milliseconds and held between 1 and the rule's maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "session/click_session.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::varn::testing::game_target;
using ::varn::testing::ScriptedCloseWorker;
using ::varn::testing::ScriptedRelistWorker;

constexpr double kNow = 1000.0;

class PollDelayTest : public ::varn::testing::SessionFixture {
 protected:
  PollDelayTest() { session.start(game_target(), 4, 20); }
};

struct DelayCase {
  const char* name;
  std::function<void(PollDelayTest&, ClickSession&)> setup;
  int delay_ms;
};

class PollDelayTableTest : public PollDelayTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(PollDelayTableTest, FirstRuleThatApplies) {
  GetParam().setup(*this, session);
  EXPECT_EQ(session.poll_delay_ms(), GetParam().delay_ms);
}

void close_worker(ClickSession& s, CloseStage stage, double next) {
  auto worker = std::make_unique<ScriptedCloseWorker>();
  worker->stage = stage;
  worker->next = next;
  s.reopen = std::move(worker);
}

void relist_worker(ClickSession& s, RelistStage stage) {
  auto worker = std::make_unique<ScriptedRelistWorker>();
  worker->stage = stage;
  s.loop = std::move(worker);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PollDelayTableTest,
    ::testing::Values(
        DelayCase{"Inactive",
                  [](PollDelayTest&, ClickSession& s) {
                    s.stop();
                    s.chat_mode = true;
                    s.name_result_deadline_s = kNow + 1;
                  },
                  15},
        DelayCase{"ChatKeyIn12Point3Ms",
                  [](PollDelayTest&, ClickSession& s) {
                    s.chat_mode = true;
                    s.next_s = kNow + 0.0123;
                  },
                  13},
        DelayCase{"ChatKeyIn40Ms",
                  [](PollDelayTest&, ClickSession& s) {
                    s.chat_mode = true;
                    s.next_s = kNow + 0.04;
                    s.name_result_deadline_s = kNow + 1;  // chat comes first
                  },
                  15},
        DelayCase{"ChatKeyPast",
                  [](PollDelayTest&, ClickSession& s) {
                    s.chat_mode = true;
                    s.next_s = kNow - 3;
                  },
                  1},
        DelayCase{"CloseWorkerClosed",
                  [](PollDelayTest&, ClickSession& s) {
                    close_worker(s, CloseStage::kClosed, kNow + 0.0022);
                  },
                  3},
        DelayCase{
            "CloseWorkerConfirm",
            [](PollDelayTest&, ClickSession& s) { close_worker(s, CloseStage::kConfirm, kNow); },
            5},
        DelayCase{"RelistingInCaptureDoesNotForce5",
                  [](PollDelayTest&, ClickSession& s) { relist_worker(s, RelistStage::kCapture); },
                  1},
        DelayCase{"RelistingInCharge",
                  [](PollDelayTest&, ClickSession& s) { relist_worker(s, RelistStage::kSale); }, 5},
        DelayCase{"NameResultWatch",
                  [](PollDelayTest&, ClickSession& s) { s.name_result_deadline_s = kNow + 4; }, 5},
        DelayCase{"RightAfterStart", [](PollDelayTest&, ClickSession&) {}, 1},
        DelayCase{"SecondClickIn0Point4Ms",
                  [](PollDelayTest&, ClickSession& s) {
                    s.second = true;
                    s.next_s = kNow + 0.0004;
                  },
                  1},
        DelayCase{"SecondClickIn3Point5Ms",
                  [](PollDelayTest&, ClickSession& s) {
                    s.second = true;
                    s.next_s = kNow + 0.0035;
                  },
                  4},
        DelayCase{"SecondClickIn20MsWhileRetryHasHits",
                  [](PollDelayTest& t, ClickSession& s) {
                    s.second = true;
                    s.next_s = kNow + 0.02;
                    AutoRetry& retry = t.arm_retry();
                    retry.hits = 1;
                    retry.next = kNow;
                  },
                  5},
        DelayCase{"RetryInCooldownDecidesBetweenPairs",
                  [](PollDelayTest& t, ClickSession& s) {
                    s.next_s = kNow + 0.2;
                    AutoRetry& retry = t.arm_retry();
                    retry.cooldown = true;
                    retry.next = kNow + 0.0025;
                  },
                  3},
        DelayCase{"RetryWithHitsBeforeName",
                  [](PollDelayTest& t, ClickSession& s) {
                    s.next_s = kNow + 0.2;
                    t.arm_retry().hits = 1;
                    t.arm_name().hits = 1;
                    s.auto_retry->next = kNow + 0.0011;
                    s.auto_name->next = kNow + 0.0041;
                  },
                  2},
        DelayCase{"IdleRetryLeavesItToTheSession",
                  [](PollDelayTest& t, ClickSession& s) {
                    s.next_s = kNow + 0.0031;
                    t.arm_retry().next = kNow;
                  },
                  4},
        DelayCase{"NameHandlerPastWatch",
                  [](PollDelayTest& t, ClickSession& s) {
                    s.next_s = kNow + 0.2;
                    AutoName& name = t.arm_name();
                    name.stage = NameStage::kType;
                    name.next = kNow + 0.0026;
                  },
                  3},
        DelayCase{"WatchingNameHandlerLeavesItToTheSession",
                  [](PollDelayTest& t, ClickSession& s) {
                    s.next_s = kNow + 0.0026;
                    t.arm_name().next = kNow + 0.02;
                  },
                  3},
        DelayCase{"PickupHeldUntilRelease",
                  [](PollDelayTest&, ClickSession& s) {
                    s.pickup_mode = true;
                    s.pickup_down = true;
                    s.pickup_release_at_s = kNow + 0.0015;
                    s.next_s = kNow + 0.05;
                  },
                  2},
        DelayCase{"PickupUpUntilNextPress",
                  [](PollDelayTest&, ClickSession& s) {
                    s.pickup_mode = true;
                    s.pickup_release_at_s = kNow - 1;
                    s.next_s = kNow + 0.0032;
                  },
                  4},
        DelayCase{"DeadlineNotANumber",
                  [](PollDelayTest&, ClickSession& s) {
                    s.next_s = std::numeric_limits<double>::quiet_NaN();
                  },
                  5},
        DelayCase{"DeadlineLongPast",
                  [](PollDelayTest&, ClickSession& s) {
                    s.next_s = -std::numeric_limits<double>::infinity();
                  },
                  1},
        DelayCase{"FarDeadlineCappedAt5",
                  [](PollDelayTest&, ClickSession& s) { s.next_s = kNow + 60; }, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollDelayTest, ChangesNothing) {
  session.next_s = kNow + 0.0025;
  const double next = session.next_s;
  EXPECT_EQ(session.poll_delay_ms(), 3);
  EXPECT_EQ(session.poll_delay_ms(), 3);
  EXPECT_EQ(session.next_s, next);
  EXPECT_TRUE(screen.inputs.empty());
}

}  // namespace
}  // namespace varn
