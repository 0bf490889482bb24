// Close-and-reopen runs against a painted game: the real recognisers find the close-store message
// and the closure checks compare real patches of the store window.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automations/close_reopen.h"
#include "core/error.h"
#include "recognition/shop_dialog.h"
#include "session/click_session.h"
#include "support/automations/reopen_scene.h"
#include "support/automations/sale_dialog_painter.h"
#include "support/desktop/game_screen.h"
#include "support/fake_clock.h"

namespace varn {
namespace {

using testing::FakeClock;
using testing::GameInput;
using testing::GameScreen;
using testing::kGameScene;
using testing::ReopenScene;

// The game window of these tests, 1366 × 768.
constexpr win32::RECT kGameWindow{100, 50, 1466, 818};
constexpr WindowRect kGameRect{100, 50, 1466, 818};

constexpr const char* kNotRecognized =
    "Close confirmation not recognized. Stopped without confirming; inspect the game.";
constexpr const char* kTooLong =
    "Store close verification took too long. Stopped; inspect the game.";
constexpr const char* kEnterStopped =
    "Enter stopped: game lost focus or the recognized dialog changed.";

class CloseReopenFlowTest : public ::testing::Test {
 protected:
  std::unique_ptr<CloseReopen> make(bool use_enter = false) {
    return std::make_unique<CloseReopen>(desktop, target, scene.store_points(), stop_keys,
                                         clock.as_clock(), use_enter);
  }

  // Steps the worker on a 1 ms grid (never moving the clock back past a slow grab) until it
  // answers true or throws; the error's text, or "".
  std::string run(CloseReopen& w, double limit = 10) {
    const double base = clock.now();
    try {
      for (int ms = 1; !w.tick(); ++ms) {
        if (clock.now() > base + limit) return "still running";
        clock.set(std::max(clock.now(), base + ms / 1000.0));
      }
      return "";
    } catch (const Error& e) {
      return e.what();
    }
  }

  // Steps the worker until it has recognised the close-store message.
  void until_recognised(CloseReopen& w) {
    const double base = clock.now();
    for (int ms = 1; !w.confirm_sample && ms < 1000; ++ms) {
      w.tick();
      clock.set(base + ms / 1000.0);
    }
    ASSERT_TRUE(w.confirm_sample);
  }

  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const GameInput& e : screen.inputs) out.push_back(e.kind);
    return out;
  }

  // A 640 × 480 game window, for the runs that search the message for the whole 2.5 s.
  void compact() {
    screen.move_game({100, 50, 740, 530});
    target = Target(GameScreen::kGame, {150, 500}, {100, 50, 740, 530});
    scene.store_at = {460, 300};
    scene.message_at = {150, 150};
  }

  // Reads made through the closure capture's surface: every grab that is no region.
  int surface_reads() const {
    return static_cast<int>(screen.grabs().size()) - screen.region_grabs();
  }

  FakeClock clock;
  GameScreen screen{clock, kGameWindow, kGameScene};
  Desktop& desktop = screen.desktop;
  ReopenScene scene{screen, clock};
  Target target{GameScreen::kGame, {300, 700}, kGameRect};
  const std::vector<int> stop_keys{17, 18, 88};
};

TEST_F(CloseReopenFlowTest, SessionClosesOnceAndDoubleClicksThePermitAtOnce) {
  for (bool use_enter : {false, true}) {
    FakeClock c;
    GameScreen d(c, kGameWindow, kGameScene);
    ReopenScene s(d, c);
    ClickSession session(d.desktop, c.as_clock());
    session.stop_keys = stop_keys;
    session.start(target, 10, 120);
    const StorePoints store = s.store_points();
    session.reopen =
        std::make_unique<CloseReopen>(d.desktop, target, store, stop_keys, c.as_clock(), use_enter);
    double handed_back = 0;
    while (session.active && c.now() < 1010) {
      session.tick();
      if (!session.reopen) {
        handed_back = c.now();
        break;
      }
      c.advance(session.poll_delay_ms() / 1000.0);
    }
    ASSERT_NE(handed_back, 0) << session.reason;

    ASSERT_EQ(d.inputs.size(), 3u);
    EXPECT_EQ(d.inputs[0].point, store.button) << "one Close Store click";
    if (use_enter) {
      EXPECT_EQ(d.inputs[1].kind, "enter");
    } else {
      EXPECT_EQ(d.inputs[1].kind, "click");
      EXPECT_EQ(d.inputs[1].point, s.message_layout().ok);
    }
    EXPECT_EQ(d.inputs[2].kind, "click");
    EXPECT_EQ(d.inputs[2].point, target.point()) << "the permit";
    EXPECT_EQ(d.inputs[2].at, handed_back) << "in the very step that saw the store gone";
    // The store left `leave_delay` after the confirmation; two checks 5 ms apart saw it gone.
    EXPECT_GE(handed_back, *s.confirmed_at + s.leave_delay + 0.005);
    EXPECT_LE(handed_back, *s.confirmed_at + s.leave_delay + 0.005 + 0.0051);
    EXPECT_EQ(session.restock_events.get("close_ok"), s.confirmed_at);
    EXPECT_EQ(d.world.live_objects(), 0u);
    EXPECT_EQ(d.surfaces_made(), 1) << "one surface for every closure check";
  }
}

TEST_F(CloseReopenFlowTest, WorkerTimelineAndMetrics) {
  auto w = make();
  EXPECT_EQ(run(*w), "");
  EXPECT_EQ(kinds(), (std::vector<std::string>{"click", "click"}));
  EXPECT_EQ(w->started_at, scene.close_clicked_at);
  EXPECT_EQ(w->confirmed_at, scene.confirmed_at);
  // The message shows 50 ms after the click; it is recognised by a search and confirmed at least
  // 10 ms later.
  EXPECT_GE(*w->confirmed_at - *w->started_at, scene.message_delay + 0.01 - 1e-9);
  EXPECT_LE(*w->confirmed_at - *w->started_at, scene.message_delay + 0.021);
  ASSERT_TRUE(w->closure_metrics.first_closed_observation_ms);
  EXPECT_GE(*w->closure_metrics.first_closed_observation_ms, scene.leave_delay * 1000);
  EXPECT_EQ(w->stage, CloseStage::kClosed);
  EXPECT_FALSE(w->capture_reader);
}

TEST_F(CloseReopenFlowTest, FirstClosureCheckFollowsTheConfirmationAtOnce) {
  auto w = make();
  until_recognised(*w);
  clock.set(w->next);
  EXPECT_FALSE(w->tick());
  EXPECT_EQ(kinds(), (std::vector<std::string>{"click", "click"}));
  EXPECT_EQ(w->stage, CloseStage::kClosed);
  EXPECT_EQ(surface_reads(), 1) << "checked in the confirming step";
  EXPECT_EQ(w->next, clock.now() + 0.005);
  EXPECT_EQ(w->reason, "Close confirmed once. Waiting for the store window to disappear.");
}

TEST_F(CloseReopenFlowTest, EmergencyStopBeforeTheFirstStep) {
  auto w = make();
  screen.hold({17, 18, 88});
  EXPECT_EQ(run(*w), "Close & reopen stopped by emergency shortcut.");
  EXPECT_TRUE(screen.inputs.empty());

  // Through the session: the session's own emergency test stops the run first.
  ClickSession session(desktop, clock.as_clock());
  session.stop_keys = stop_keys;
  screen.hold({});
  session.start(target, 10, 120);
  session.reopen = make();
  screen.hold({17, 18, 88});
  session.tick();
  EXPECT_FALSE(session.active);
  EXPECT_TRUE(screen.inputs.empty());
}

TEST_F(CloseReopenFlowTest, MessageSeenAt249SecondsIsNotConfirmed) {
  compact();
  scene.message_delay = 2.49;
  auto w = make();
  EXPECT_EQ(run(*w), kNotRecognized);
  EXPECT_TRUE(w->confirm_header) << "the message was recognised";
  EXPECT_FALSE(w->confirmed_at);
  EXPECT_EQ(kinds(), std::vector<std::string>{"click"}) << "no Enter and no OK click";
  EXPECT_FALSE(scene.confirmed_at);
  EXPECT_EQ(screen.world.live_objects(), 0u);
}

TEST_F(CloseReopenFlowTest, MessageNeverShows) {
  compact();
  scene.message_shows = false;
  auto w = make(true);
  EXPECT_EQ(run(*w), kNotRecognized);
  EXPECT_EQ(kinds(), std::vector<std::string>{"click"});
}

TEST_F(CloseReopenFlowTest, SlowChecksOfAStoreThatStaysTookTooLong) {
  scene.leave_delay = 100;  // the store never leaves
  screen.grab_seconds = 0.007;
  auto w = make();
  EXPECT_EQ(run(*w), kTooLong);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"click", "click"}));
  EXPECT_FALSE(w->capture_reader);
  EXPECT_EQ(screen.world.live_objects(), 0u);
  EXPECT_EQ(screen.surfaces_made(), 1);
}

TEST_F(CloseReopenFlowTest, StoreThatStaysDidNotVisiblyClose) {
  scene.leave_delay = 100;
  auto w = make();
  EXPECT_EQ(run(*w), "Store did not visibly close. Stopped; inspect the game.");
  EXPECT_EQ(screen.world.live_objects(), 0u);
}

TEST_F(CloseReopenFlowTest, EnterWithAModifierHeldSendsNothing) {
  auto w = make(true);
  until_recognised(*w);
  screen.hold({16});  // Shift, while the guard runs before the Enter
  EXPECT_EQ(run(*w), kEnterStopped);
  EXPECT_EQ(kinds(), std::vector<std::string>{"click"});
  EXPECT_FALSE(scene.confirmed_at);
  EXPECT_EQ(screen.world.live_objects(), 0u);
}

TEST_F(CloseReopenFlowTest, ChangedMessageIsNotClicked) {
  auto w = make();
  until_recognised(*w);
  scene.message_shows = false;  // gone before the confirming step
  EXPECT_EQ(run(*w), "Close confirmation changed. Stopped without clicking OK.");
  EXPECT_EQ(kinds(), std::vector<std::string>{"click"});
}

TEST_F(CloseReopenFlowTest, SearchConvertsRegionPointsToWindowPoints) {
  // Learn where the renderer's message header lands, then place the message so that the header
  // is at (480, 120) of the centred rectangle (276, 178) of the window (100, 50, 1466, 818).
  ScreenFrame probe = testing::game_frame(400, 200);
  reference::render_shop_dialog(reference::ShopDialog::kClose, 1.0, {0, 0}, probe);
  const Point header = detect_shop_dialog(probe, {"close"}).header;
  scene.message_at = {276 + 480 - header.x, 178 + 120 - header.y};
  scene.message_delay = 0;
  scene.close_clicked_at = clock.now();
  auto w = make();
  const int frames = screen.grabs_of(1366, 768);
  const ShopDialogMatch match = w->find_confirmation();
  EXPECT_EQ(match.header, (Point{656, 248}));
  EXPECT_EQ(screen.grabs_of(1366, 768), frames) << "the centred rectangle sufficed";

  w->stage = CloseStage::kConfirm;
  w->deadline = clock.now() + 2.5;
  EXPECT_FALSE(w->tick());
  EXPECT_EQ(w->confirm_header, (Point{756, 298}));
  EXPECT_EQ(w->confirm_ok, (Point{100 + match.ok.x, 50 + match.ok.y}));
}

TEST_F(CloseReopenFlowTest, MessageOutsideTheCentreIsFoundInTheWholeWindow) {
  scene.message_at = {110, 60};  // mostly left of and above the centred rectangle
  scene.message_delay = 0;
  scene.close_clicked_at = clock.now();
  auto w = make();
  const int frames = screen.grabs_of(1366, 768);
  const ShopDialogMatch match = w->find_confirmation();
  EXPECT_EQ(screen.grabs_of(1366, 768), frames + 1);
  const ShopDialogMatch whole = detect_shop_dialog(desktop.frame(GameScreen::kGame), {"close"});
  EXPECT_EQ(match, whole) << "whole-window points are window points already";
}

}  // namespace
}  // namespace varn
