#include "ui/runctl/status_render.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "session/click_session.h"
#include "support/desktop/game_screen.h"
#include "support/fake_clock.h"

namespace varn::ui {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::GameScreen;

class IdleCloser : public CloseReopenWorker {
 public:
  bool tick() override { return false; }
  void release_capture() override {}
};

class IdleRelister : public RelistWorker {
 public:
  bool tick() override { return false; }
  void begin() override {}
};

struct StatusCase {
  const char* name;
  std::function<void(ClickSession&, FakeClock&)> arrange;
  bool was_active;
  const char* word;
  const char* metric;
  const char* progress;
  std::optional<std::string> hint;  // none: the status text is not written
};

// A permit run 2 s old at 3 pairs per second: 6 pairs in the last 2 s.
void permit_run(ClickSession& s, FakeClock& clock) {
  s.active = true;
  s.started_s = clock.now() - 2;
  s.current_rate = 3;
  s.count = 412;
  s.reason = "Clicking. Stop when shop setup opens.";
  for (int i = 0; i < 6; ++i) s.pair_times.push(clock.now() - 0.3 * i);
}

void breaks_on(ClickSession& s) {
  s.break_config.enabled = true;
  s.next_break = 420;
}

const StatusCase kCases[] = {
    {"Idle", [](ClickSession&, FakeClock&) {}, false, "STOPPED", "0 clicks sent | STOPPED",
     "Not running. Settings apply at the next Start.", std::nullopt},
    {"PermitRun", permit_run, true, "RUNNING",
     "412 clicks sent | RUNNING | target 3; sent 3.0 pairs/s",
     "Scheduled breaks are off for this run.",
     "Clicking. Stop when shop setup opens. Clicks sent: 412."},
    {"Measuring",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       s.started_s = c.now() - 0.4;
       s.current_rate = 2.5;
     },
     true, "RUNNING", "412 clicks sent | RUNNING | target 2.5; sent measuring…",
     "Scheduled breaks are off for this run.",
     "Clicking. Stop when shop setup opens. Clicks sent: 412."},
    {"RetryResume",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       s.last_retry_resume_ms = 1234.4;
     },
     false, "RUNNING",
     "412 clicks sent | RUNNING | target 3; sent 3.0 pairs/s | retry→permit 1234ms",
     "Scheduled breaks are off for this run.", std::nullopt},
    {"NextBreak",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       breaks_on(s);
     },
     false, "RUNNING", "412 clicks sent | RUNNING | target 3; sent 3.0 pairs/s",
     "Next break after 8 more permit clicks.", std::nullopt},
    {"CountPastNextBreak",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       breaks_on(s);
       s.next_break = 400;
     },
     false, "RUNNING", "412 clicks sent | RUNNING | target 3; sent 3.0 pairs/s",
     "Next break after 0 more permit clicks.", std::nullopt},
    {"SlowBreak",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       breaks_on(s);
       s.break_config.slow_enabled = true;
       s.break_until_s = c.now() + 2.2;
     },
     false, "SLOW BREAK", "412 clicks sent | SLOW BREAK | target 3; sent 3.0 pairs/s",
     "SLOW BREAK: 3 seconds remaining.", std::nullopt},
    {"OverdueBreakClampsAtZero",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       breaks_on(s);
       s.break_until_s = c.now() - 1.5;
     },
     false, "PAUSED BREAK", "412 clicks sent | PAUSED BREAK | target 3; sent 3.0 pairs/s",
     "PAUSED BREAK: 0 seconds remaining.", std::nullopt},
    {"LoopBeatsEveryOtherWord",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       breaks_on(s);
       s.break_until_s = c.now() + 5;
       s.reopen = std::make_unique<IdleCloser>();
       s.pickup_mode = true;
       s.chat_mode = true;
       s.loop = std::make_unique<IdleRelister>();
       s.loop->stage = RelistStage::kItemSecond;
     },
     false, "LOOP: ITEM_SECOND", "412 message sequences | CHAT REPEAT | every 10s",
     "LOOP: ITEM_SECOND: 5 seconds remaining.", std::nullopt},
    {"ClosingStore",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       s.reopen = std::make_unique<IdleCloser>();
     },
     false, "CLOSING STORE", "412 clicks sent | CLOSING STORE | target 3; sent 3.0 pairs/s",
     "Scheduled breaks are off for this run.", std::nullopt},
    {"ChatOverPickup",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       s.pickup_mode = true;
       s.chat_mode = true;
       s.chat_interval_s = 12.5;
       s.count = 3;
     },
     true, "CHAT REPEAT", "3 message sequences | CHAT REPEAT | every 12.5s",
     "Scheduled breaks are off for this run.",
     "Clicking. Stop when shop setup opens. Message sequences: 3."},
    {"Pickup",
     [](ClickSession& s, FakeClock& c) {
       permit_run(s, c);
       s.pickup_mode = true;
       s.base_rate = 6;
       s.count = 57;
     },
     true, "PICKUP", "57 Z presses | PICKUP | 6 presses/s",
     "Scheduled breaks are off for this run.",
     "Clicking. Stop when shop setup opens. Z presses: 57."},
    {"TickEndedTheRun",
     [](ClickSession& s, FakeClock&) {
       s.count = 9;
       s.pickup_mode = true;  // a stop leaves the mode flags as they were
       s.reason = "Stopped by user.";
     },
     true, "STOPPED", "9 clicks sent | STOPPED", "Not running. Settings apply at the next Start.",
     "Stopped by user. Z presses: 9."},
};

class StatusTableTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTableTest, RendersTheLines) {
  const StatusCase& c = GetParam();
  FakeClock clock;
  GameScreen screen(clock);
  Desktop& desktop = screen.desktop;
  ClickSession session(desktop, clock.as_clock());
  c.arrange(session, clock);
  StatusThrottle throttle;
  StatusRender out;
  EXPECT_EQ(render_status(session, c.was_active, throttle, out), c.word);
  ASSERT_TRUE(out.rendered);
  EXPECT_EQ(out.metric, c.metric);
  EXPECT_EQ(out.progress, c.progress);
  EXPECT_EQ(out.write_hint, c.hint.has_value());
  if (c.hint) {
    EXPECT_EQ(out.hint, *c.hint);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While the closed store is awaited, an unchanged status renders once per 50 ms of session clock.
TEST(StatusThrottleTest, ClosingStoreRendersAnUnchangedStatusOncePer50Ms) {
  FakeClock clock;
  GameScreen screen(clock);
  Desktop& desktop = screen.desktop;
  ClickSession session(desktop, clock.as_clock());
  permit_run(session, clock);
  session.reopen = std::make_unique<IdleCloser>();
  session.reopen->stage = CloseStage::kClosed;
  StatusThrottle throttle;
  StatusRender out;
  const auto rendered_at = [&](double seconds_later) {
    clock.advance(seconds_later);
    render_status(session, true, throttle, out);
    return out.rendered;
  };

  EXPECT_TRUE(rendered_at(0));  // the first render never waits
  EXPECT_FALSE(rendered_at(0.02));
  EXPECT_FALSE(out.write_hint);
  EXPECT_FALSE(rendered_at(0.0299));
  EXPECT_TRUE(rendered_at(0.0002));  // 50.1 ms after the first
  session.count = 413;
  EXPECT_TRUE(rendered_at(0.001));  // a new count at once
  session.reason = "Waiting for the store to close.";
  EXPECT_TRUE(rendered_at(0.001));  // a new reason at once
  EXPECT_FALSE(rendered_at(0.001));
  session.reopen->stage = CloseStage::kConfirm;
  EXPECT_TRUE(rendered_at(0.001));  // outside the closed stage every pass renders
  EXPECT_TRUE(rendered_at(0.001));
}

}  // namespace
}  // namespace varn::ui
