#include "automations/close_reopen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/automations/store_painter.h"
#include "support/desktop/game_screen.h"
#include "support/desktop/mock_desktop.h"
#include "support/fake_clock.h"

namespace varn {
namespace {

using testing::erase_control;
using testing::FakeClock;
using testing::GameScreen;
using testing::kGameScene;
using testing::MockDesktop;
using testing::paint_control;

// The game window of these tests, 1366 × 768.
constexpr win32::RECT kGameWindow{100, 50, 1466, 818};
constexpr WindowRect kGameRect{100, 50, 1466, 818};

constexpr const char* kEmergency = "Close & reopen stopped by emergency shortcut.";
constexpr const char* kFocus = "Close & reopen stopped: game focus or window changed.";
constexpr const char* kCovered = "Close & reopen stopped: permit is covered.";
constexpr const char* kOpenChanged =
    "Own-store controls changed. Nothing was closed; try again with your store visible.";
constexpr const char* kNotRecognized =
    "Close confirmation not recognized. Stopped without confirming; inspect the game.";
constexpr const char* kNotClosed = "Store did not visibly close. Stopped; inspect the game.";
constexpr const char* kTooLong =
    "Store close verification took too long. Stopped; inspect the game.";

// Runs `f` and returns the text of the varn::Error it throws ("" when none).
std::string error_of(const std::function<void()>& f) {
  try {
    f();
    return "";
  } catch (const Error& e) {
    return e.what();
  }
}

class CloseReopenTest : public ::testing::Test {
 protected:
  void SetUp() override { show_store(); }

  std::unique_ptr<CloseReopen> make(bool use_enter = false) {
    return std::make_unique<CloseReopen>(desktop, target, store, stop_keys, clock.as_clock(),
                                         use_enter);
  }

  void show_store() {
    paint_control(screen.picture, store.button, 0);
    paint_control(screen.picture, store.sold, 1);
  }
  void hide_store() {
    erase_control(screen.picture, store.button);
    erase_control(screen.picture, store.sold);
  }

  // A worker that has just sent its confirmation: the stage "closed" as the confirming step
  // leaves it, without a recognised message.
  std::unique_ptr<CloseReopen> closing() {
    auto w = make();
    w->stage = CloseStage::kClosed;
    w->started_at = clock.now();
    w->confirmed_at = clock.now();
    w->deadline = clock.now() + 2.5;
    w->next = 0;
    return w;
  }

  FakeClock clock;
  GameScreen screen{clock, kGameWindow, kGameScene};
  Desktop& desktop = screen.desktop;
  const Target target{GameScreen::kGame, {300, 700}, kGameRect};
  const StorePoints store{{900, 600}, {860, 480}};
  const std::vector<int> stop_keys{17, 18, 88};
};

TEST_F(CloseReopenTest, ConstructionTakesBothPatchesAndStartsFresh) {
  auto w = make();
  EXPECT_EQ(screen.region_grabs(), 2);
  ASSERT_EQ(w->open_samples.size(), 2u);
  EXPECT_EQ(w->open_samples[0].first, store.button);
  EXPECT_EQ(w->open_samples[1].first, store.sold);
  EXPECT_EQ(w->open_samples[0].second, desktop.patch(store.button));
  EXPECT_EQ(w->stage, CloseStage::kBegin);
  EXPECT_EQ(stage_text(w->stage), "begin");
  EXPECT_EQ(w->reason, "Preparing one close and reopen.");
  EXPECT_EQ(w->next, 0);
  EXPECT_EQ(w->closure_metrics, ClosureMetrics{});
}

TEST_F(CloseReopenTest, SafetyCheckInOrder) {
  struct Case {
    const char* what;
    std::function<void(GameScreen&, const Target&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"all well", [](GameScreen&, const Target&) {}, ""},
      {"stop keys held",
       [](GameScreen& s, const Target&) {
         s.hold({17, 18, 88});
       },
       kEmergency},
      {"part of the stop keys",
       [](GameScreen& s, const Target&) {
         s.hold({17, 18});
       },
       ""},
      {"stop keys before focus",
       [](GameScreen& s, const Target&) {
         s.hold({17, 18, 88});
         s.focus_none();
       },
       kEmergency},
      {"no foreground", [](GameScreen& s, const Target&) { s.focus_none(); }, kFocus},
      {"another window in front", [](GameScreen& s, const Target&) { s.focus_other(); }, kFocus},
      // The game closed and its handle went to another program's window.
      {"same handle, other process",
       [](GameScreen& s, const Target&) {
         s.world.close_window(s.window());
         s.world.set_foreground(s.world.create_window(
             {.pid = 1, .rect = kGameWindow, .handle = win32::HWND{GameScreen::kGame.handle}}));
       },
       kFocus},
      {"window moved",
       [](GameScreen& s, const Target&) {
         s.move_game({101, 50, 1466, 818});
       },
       kFocus},
      {"focus before cover",
       [](GameScreen& s, const Target& t) {
         s.move_game({101, 50, 1466, 818});
         s.cover(t.point());
       },
       kFocus},
      {"permit covered", [](GameScreen& s, const Target& t) { s.cover(t.point()); }, kCovered},
  };
  for (const Case& c : cases) {
    FakeClock case_clock;
    GameScreen d(case_clock, kGameWindow, kGameScene);
    CloseReopen w(d.desktop, target, store, stop_keys, case_clock.as_clock());
    c.change(d, target);
    EXPECT_EQ(error_of([&] { w.safe(); }), c.message) << c.what;
  }
}

TEST_F(CloseReopenTest, EmergencyStopBeforeTheFirstStepSendsNothing) {
  auto w = make();
  screen.hold({17, 18, 88});
  EXPECT_EQ(error_of([&] { w->tick(); }), kEmergency);
  EXPECT_TRUE(screen.inputs.empty());
  EXPECT_EQ(w->stage, CloseStage::kBegin);
  EXPECT_FALSE(w->started_at);
}

TEST_F(CloseReopenTest, ChangedStoreControlsStopBeforeTheClick) {
  for (const Point& changed : {store.button, store.sold}) {
    show_store();
    auto w = make();
    paint_control(screen.picture, changed, 2);
    EXPECT_EQ(error_of([&] { w->tick(); }), kOpenChanged);
    EXPECT_TRUE(screen.inputs.empty());
  }
}

TEST_F(CloseReopenTest, FirstStepClicksCloseStoreOnce) {
  auto w = make();
  clock.set(1000.5);
  EXPECT_FALSE(w->tick());
  ASSERT_EQ(screen.inputs.size(), 1u);
  EXPECT_EQ(screen.inputs[0].kind, "click");
  EXPECT_EQ(screen.inputs[0].point, store.button);
  EXPECT_EQ(w->stage, CloseStage::kConfirm);
  EXPECT_EQ(w->started_at, 1000.5);
  EXPECT_DOUBLE_EQ(w->deadline, 1003.0);
  EXPECT_DOUBLE_EQ(w->next, 1000.51);
  EXPECT_EQ(w->reason, "Waiting for the known close-store confirmation.");
}

TEST_F(CloseReopenTest, StepBeforeNextOnlyRunsTheSafetyCheck) {
  auto w = make();
  w->tick();
  const int grabs = screen.region_grabs();
  clock.advance(0.005);
  EXPECT_FALSE(w->tick());
  EXPECT_EQ(screen.region_grabs(), grabs) << "no search before next";
  screen.hold({17, 18, 88});
  EXPECT_EQ(error_of([&] { w->tick(); }), kEmergency);
  EXPECT_EQ(screen.inputs.size(), 1u);
}

TEST_F(CloseReopenTest, NoMessageWithinTheBudgetStopsWithoutConfirming) {
  // A small window keeps the 250 searches quick.
  screen.move_game({700, 380, 1100, 680});
  const Target small{GameScreen::kGame, {720, 660}, {700, 380, 1100, 680}};
  auto w = std::make_unique<CloseReopen>(desktop, small, store, stop_keys, clock.as_clock());
  w->tick();  // Close Store at 1000.0; nothing shows up
  int steps = 0;
  std::string error;
  while (error.empty() && steps < 1000) {
    clock.advance(0.01);
    ++steps;
    error = error_of([&] { w->tick(); });
  }
  EXPECT_EQ(error, kNotRecognized);
  EXPECT_GE(clock.now(), 1002.5);
  EXPECT_LT(clock.now(), 1002.52);
  EXPECT_EQ(screen.inputs.size(), 1u) << "only the Close Store click";
}

TEST_F(CloseReopenTest, SearchRectangleIsCentredOnTheWindow) {
  struct Case {
    WindowRect window;
    WindowRect search;  // left, top, right, bottom of the first grab
  };
  const std::vector<Case> cases = {
      {{100, 50, 1466, 818}, {276, 178, 1276, 678}},
      {{0, 0, 800, 600}, {0, 48, 800, 548}},
      {{0, 0, 1920, 1080}, {456, 288, 1456, 788}},
  };
  for (const Case& c : cases) {
    FakeClock case_clock;
    GameScreen d(case_clock, {c.window.left, c.window.top, c.window.right, c.window.bottom},
                 kGameScene);
    const Target t{GameScreen::kGame, {c.window.left + 10, c.window.top + 10}, c.window};
    CloseReopen w(d.desktop, t, store, stop_keys, case_clock.as_clock());
    std::vector<WindowRect> grabs;
    d.after_grab = [&](const WindowRect& r) { grabs.push_back(r); };
    EXPECT_THROW(w.find_confirmation(), ValueError);
    ASSERT_FALSE(grabs.empty());
    EXPECT_EQ(grabs.front(), c.search);
    ASSERT_EQ(grabs.size(), 2u) << "then the whole window";
    EXPECT_EQ(grabs.back(), c.window);
  }
}

TEST_F(CloseReopenTest, ClosedStoreNeedsTwoEmptyChecksInARow) {
  auto w = closing();
  const std::vector<bool> store_seen = {true, false, true, false, false};
  std::vector<bool> answers;
  for (bool seen : store_seen) {
    if (seen)
      show_store();
    else
      hide_store();
    answers.push_back(w->tick());
    clock.advance(0.005);
  }
  EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, true}));
  EXPECT_EQ(w->closure_metrics.first_closed_observation_ms, 5.0)
      << "the time of the second check, 5 ms after the confirmation";
  EXPECT_EQ(w->reason, "Store window closed. Reopening immediately with the captured permit.");
  EXPECT_EQ(screen.surfaces_made(), 1);
  EXPECT_EQ(screen.world.live_objects(), 0u);
  EXPECT_FALSE(w->capture_reader);
}

TEST_F(CloseReopenTest, ClosedStageKeepsItsPace) {
  auto w = closing();
  hide_store();
  const double first = clock.now();
  EXPECT_FALSE(w->tick());
  EXPECT_EQ(w->next, first + 0.005);
  clock.set(first + 0.004);
  EXPECT_FALSE(w->tick());
  EXPECT_EQ(w->closed_hits, 1) << "a step before next makes no check";
  clock.set(first + 0.005);
  EXPECT_TRUE(w->tick());

  // A check starts no earlier than 5 ms after the previous one started, and never before it ended.
  for (const auto& [grab, gap] : {std::pair{0.002, 0.005}, std::pair{0.007, 0.007}}) {
    auto slow = closing();
    screen.grab_seconds = grab;
    const double start = clock.now();
    slow->tick();
    EXPECT_DOUBLE_EQ(slow->next, start + gap) << grab;
  }
}

TEST_F(CloseReopenTest, CheckEndingAfterTheDeadlineTookTooLong) {
  auto w = closing();
  hide_store();
  clock.advance(2.49);
  screen.grab_seconds = 0.02;
  EXPECT_EQ(error_of([&] { w->tick(); }), kTooLong);
  EXPECT_EQ(w->closed_hits, 0);
  EXPECT_EQ(screen.world.live_objects(), 0u);
  EXPECT_FALSE(w->capture_reader);
}

TEST_F(CloseReopenTest, StepAtTheDeadlineDidNotVisiblyClose) {
  auto w = closing();
  clock.advance(2.5);
  EXPECT_EQ(error_of([&] { w->tick(); }), kNotClosed);
  EXPECT_EQ(screen.surfaces_made(), 0);
}

TEST_F(CloseReopenTest, CheckRectangleIsTheBoundingBoxOfThePatches) {
  const StorePoints spread{{500, 300}, {560, 340}};
  paint_control(screen.picture, spread.button, 0);
  paint_control(screen.picture, spread.sold, 1);
  CloseReopen w(desktop, target, spread, stop_keys, clock.as_clock());
  // Each check reads its surface once: the last grab is the surface's rectangle.
  EXPECT_TRUE(w.closing_ui_visible());
  EXPECT_EQ(screen.grabs().back(), (WindowRect{445, 291, 445 + 171, 291 + 59}));
  w.release_capture();
  w.confirm_header = Point{520, 200};
  w.confirm_sample = desktop.patch({520, 200});
  EXPECT_TRUE(w.closing_ui_visible());
  EXPECT_EQ(screen.grabs().back(), (WindowRect{445, 191, 616, 350}));
  EXPECT_EQ(screen.surfaces_made(), 2);
  w.release_capture();
  // All points equal: one patch area.
  CloseReopen same(desktop, target, {{700, 400}, {700, 400}}, stop_keys, clock.as_clock());
  same.closing_ui_visible();
  EXPECT_EQ(screen.grabs().back(), (WindowRect{645, 391, 756, 410}));
}

TEST_F(CloseReopenTest, OneMatchingEntryIsEnough) {
  auto w = make();
  EXPECT_TRUE(w->closing_ui_visible());
  erase_control(screen.picture, store.sold);
  EXPECT_TRUE(w->closing_ui_visible()) << "Close Store alone";
  show_store();
  erase_control(screen.picture, store.button);
  EXPECT_TRUE(w->closing_ui_visible()) << "Sold Items alone";
  hide_store();
  EXPECT_FALSE(w->closing_ui_visible());
  w->confirm_header = Point{700, 200};
  paint_control(screen.picture, *w->confirm_header, 2);
  w->confirm_sample = desktop.patch(*w->confirm_header);
  w->release_capture();
  EXPECT_TRUE(w->closing_ui_visible()) << "the confirmation alone";
}

TEST_F(CloseReopenTest, SurfaceIsMadeOnceAndReused) {
  auto w = make();
  for (int i = 0; i < 3; ++i) w->closing_ui_visible();
  EXPECT_EQ(screen.surfaces_made(), 1);
  EXPECT_EQ(screen.grabs().size(), 2u + 3u) << "the construction's patches, then three reads";
  EXPECT_EQ(screen.region_grabs(), 2) << "only the construction's patches";
  w->release_capture();
  w->release_capture();
  EXPECT_EQ(screen.world.live_objects(), 0u);
  EXPECT_EQ(screen.world.misuses(), std::vector<std::string>{}) << "released once";
  EXPECT_FALSE(w->capture_reader);
}

TEST_F(CloseReopenTest, WithoutASurfaceEveryCheckGrabsOnce) {
  // A desktop that offers none.
  ::testing::NiceMock<MockDesktop> partial;
  partial.delegate_to(desktop);
  partial.offered.erase(DesktopOperation::kClosureCapture);
  EXPECT_CALL(partial, closure_capture).Times(0);
  CloseReopen plain(partial, target, store, stop_keys, clock.as_clock());
  plain.closing_ui_visible();
  plain.closing_ui_visible();
  EXPECT_EQ(screen.surfaces_made(), 0);
  EXPECT_EQ(screen.region_grabs(), 4);
  EXPECT_FALSE(plain.capture_reader);
  EXPECT_FALSE(plain.capture_disabled);

  // A surface that cannot be made: quietly one-shot captures for good.
  screen.fail("CreateDIBSection");
  auto w = make();
  EXPECT_TRUE(w->closing_ui_visible());
  EXPECT_TRUE(w->capture_disabled);
  EXPECT_TRUE(w->closing_ui_visible());
  EXPECT_EQ(screen.surfaces_made(), 0);
  EXPECT_EQ(screen.region_grabs(), 4 + 4);
  EXPECT_EQ(screen.world.live_objects(), 0u);
}

TEST_F(CloseReopenTest, ErrorsInTheClosedStageReleaseTheSurface) {
  {
    auto w = closing();
    EXPECT_FALSE(w->tick());
    ASSERT_TRUE(w->capture_reader);
    screen.after_grab = [&](const WindowRect&) { screen.hold({17, 18, 88}); };
    clock.advance(0.005);
    EXPECT_EQ(error_of([&] { w->tick(); }), kEmergency);
    EXPECT_FALSE(w->capture_reader);
    EXPECT_EQ(screen.world.live_objects(), 0u);
    screen.after_grab = nullptr;
    screen.hold({});
  }
  {
    auto w = closing();
    w->tick();
    screen.fail("BitBlt");
    clock.advance(0.005);
    EXPECT_EQ(error_of([&] { w->tick(); }), "Cannot read the visible game screen.");
    EXPECT_FALSE(w->capture_reader);
    EXPECT_EQ(screen.world.live_objects(), 0u);
  }
}

TEST_F(CloseReopenTest, MetricsAddUpEachCheck) {
  auto w = make();
  // Grabs of 4, 9 and 6 ms.
  for (double seconds : {0.004, 0.009, 0.006}) {
    screen.grab_seconds = seconds;
    w->closing_ui_visible();
  }
  EXPECT_NEAR(w->closure_metrics.capture_total_ms, 19.0, 1e-9);
  EXPECT_NEAR(w->closure_metrics.max_check_ms, 9.0, 1e-9);
  EXPECT_EQ(w->closure_metrics.match_total_ms, 0.0);
  EXPECT_FALSE(w->closure_metrics.first_closed_observation_ms);

  // A safety check failing inside the check: the capture time counts, the rest does not.
  screen.grab_seconds = 0.003;
  screen.cover(target.point());
  EXPECT_EQ(error_of([&] { w->closing_ui_visible(); }), kCovered);
  EXPECT_NEAR(w->closure_metrics.capture_total_ms, 22.0, 1e-9);
  EXPECT_NEAR(w->closure_metrics.max_check_ms, 9.0, 1e-9);
}

// The figures are the caller's to read and to reset: the session copies them, a window may clear
// them between closes. The checks go on counting from whatever stands there.
TEST_F(CloseReopenTest, MetricsResetByTheCallerCountAfresh) {
  auto w = closing();
  screen.grab_seconds = 0.004;
  w->closure_metrics = ClosureMetrics{};
  EXPECT_FALSE(w->tick());
  EXPECT_NEAR(w->closure_metrics.capture_total_ms, 4.0, 1e-9);
  w->closure_metrics = ClosureMetrics{};
  hide_store();
  clock.advance(0.005);
  EXPECT_FALSE(w->tick());
  EXPECT_NEAR(w->closure_metrics.capture_total_ms, 4.0, 1e-9);
  EXPECT_NEAR(w->closure_metrics.max_check_ms, 4.0, 1e-9);
  EXPECT_TRUE(w->closure_metrics.first_closed_observation_ms);
}

TEST_F(CloseReopenTest, ClockSteppingBackAddsNothing) {
  double now = 1000.0;
  const std::vector<double> steps = {0.0, -0.002, -0.001, -0.004};  // each reading goes back
  std::size_t reading = 0;
  CloseReopen w(desktop, target, store, stop_keys, [&] {
    now += steps[std::min(reading++, steps.size() - 1)];
    return now;
  });
  w.closing_ui_visible();
  EXPECT_EQ(w.closure_metrics, ClosureMetrics{});
}

TEST_F(CloseReopenTest, EnterGuardRefusesWhileAModifierIsHeld) {
  auto w = make(true);
  w->confirm_header = Point{700, 200};
  paint_control(screen.picture, *w->confirm_header, 2);
  w->confirm_sample = desktop.patch(*w->confirm_header);
  EXPECT_TRUE(w->confirmation_guard());
  for (int modifier : {17, 18, 16}) {
    screen.hold({modifier});
    EXPECT_FALSE(w->confirmation_guard()) << modifier;
  }
  screen.hold({});
  erase_control(screen.picture, *w->confirm_header);
  EXPECT_FALSE(w->confirmation_guard()) << "the message changed";
  screen.hold({17, 18, 88});
  EXPECT_EQ(error_of([&] { w->confirmation_guard(); }), kEmergency);
}

}  // namespace
}  // namespace varn
