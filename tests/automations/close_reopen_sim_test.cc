// Close-and-reopen runs on the simulated game: the real ClickSession steps a real CloseReopen
// through the poll loop, a real Desktop sends every input into sim::World, and the game answers it
// the way MapleStory does (the close-store confirmation, the store window leaving, the permit
// answering again). The assertions read the world's input log and its GDI accounting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "automations/close_reopen.h"
#include "core/error.h"
#include "core/rounding.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "recognition/owner_store.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/click_session.h"
#include "support/fake_clock.h"
#include "support/session/run_harness.h"
#include "support/session/sim_game.h"
#include "support/session/sim_run_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::varn::reference::ShopDialog;
using ::varn::testing::FakeClock;
using ::varn::testing::PermitAnswer;
using ::varn::testing::RunHarness;
using ::varn::testing::SimGame;
using ::varn::testing::SimRunFixture;

constexpr const char* kVerified = "Own-store window detected after submitting the name.";
constexpr const char* kNotRecognized =
    "Close confirmation not recognized. Stopped without confirming; inspect the game.";
constexpr const char* kNotClosed = "Store did not visibly close. Stopped; inspect the game.";
constexpr const char* kTooLong =
    "Store close verification took too long. Stopped; inspect the game.";
constexpr const char* kEnterStopped =
    "Enter stopped: game lost focus or the recognized dialog changed.";

const std::vector<int> kStopKeys{17, 18, 88};  // Ctrl+Alt+X
constexpr int kShift = 16;
constexpr int kEnterScan = 28;

// Public throughout: the scenario tables below reach into it.
class CloseReopenSimTest : public SimRunFixture {
 public:
  CloseReopenSimTest() {
    session.stop_keys = kStopKeys;
    game.permit_answers = {PermitAnswer::kNameDialog};
    // The player's store is open; the window recognises its points as the action does.
    game.show_store();
    const OwnerStoreMatch m = detect_owner_store(desktop.frame(game.identity()));
    const WindowRect r = game.rect();
    store = {{r.left + m.button.x, r.top + m.button.y}, {r.left + m.sold.x, r.top + m.sold.y}};
    world.clear_input_log();
  }

  // A close-and-reopen run as the window's action starts it: the permit run with its handlers,
  // then the worker, built while the store shows, attached.
  void start(bool use_enter) {
    session.start(game.target(), 10, 60);
    arm(use_enter);
    session.reopen = std::make_unique<CloseReopen>(desktop, game.target(), store, kStopKeys,
                                                   clock.as_clock(), use_enter);
  }

  CloseReopen* worker() { return dynamic_cast<CloseReopen*>(session.reopen.get()); }

  std::optional<double> mark(std::string_view name) const {
    return session.restock_events.get(name).value_or(std::nullopt);
  }

  // After every tick: the worker's count of empty closure checks while it watches the store
  // leave, when it recognised the confirmation; then the scenario's own hook.
  void after_each_tick() override {
    if (CloseReopen* w = worker()) {
      if (w->stage == CloseStage::kClosed) closed_hits.push_back(w->closed_hits);
      if (w->confirm_header && !recognised_at) recognised_at = clock.now();
    }
    if (each_step) each_step();
  }

  // The input log in words: a left click (button down and up at one cursor point) is named by
  // what it hit ("Close Store", "close OK", "permit", or its point), Enter down and up by scan
  // code is "Enter", a typed character "char"; anything else is spelled out.
  std::vector<std::string> sent() const {
    const std::vector<sim::InputEvent> log = world.input_log();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const win32::Input& in = log[i].input;
      const bool pair = i + 1 < log.size() && log[i + 1].input.type == in.type;
      if (in.type == win32::INPUT_MOUSE && in.payload.mouse.flags == win32::MOUSEEVENTF_LEFTDOWN &&
          pair && log[i + 1].input.payload.mouse.flags == win32::MOUSEEVENTF_LEFTUP &&
          log[i + 1].cursor.x == log[i].cursor.x && log[i + 1].cursor.y == log[i].cursor.y) {
        out.push_back(name_of({log[i].cursor.x, log[i].cursor.y}));
        ++i;
        continue;
      }
      if (in.type == win32::INPUT_KEYBOARD) {
        const win32::Keyboard& k = in.payload.keyboard;
        if ((k.flags & win32::KEYEVENTF_UNICODE) != 0) {
          if ((k.flags & win32::KEYEVENTF_KEYUP) == 0) out.push_back("char");
          continue;
        }
        if (k.scan == kEnterScan && (k.flags & win32::KEYEVENTF_KEYUP) == 0 && pair &&
            log[i + 1].input.payload.keyboard.scan == kEnterScan &&
            (log[i + 1].input.payload.keyboard.flags & win32::KEYEVENTF_KEYUP) != 0) {
          out.push_back("Enter");
          ++i;
          continue;
        }
      }
      out.push_back("event " + std::to_string(i) + " of type " + std::to_string(in.type));
    }
    return out;
  }

  std::string name_of(Point p) const {
    if (p == store.button) return "Close Store";
    if (p == game.layout(ShopDialog::kClose).ok) return "close OK";
    if (p == game.permit()) return "permit";
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  }

  // The inputs before the first permit click: the whole close.
  std::vector<std::string> close_inputs() const {
    const std::vector<std::string> all = sent();
    return {all.begin(), std::find(all.begin(), all.end(), "permit")};
  }

  // No device context or bitmap of any capture is left, and none was misused.
  void expect_gdi_released() const {
    EXPECT_EQ(world.live_dcs(), 0u);
    EXPECT_EQ(world.live_objects(), 0u);
    EXPECT_THAT(world.misuses(), ::testing::IsEmpty());
  }

  StorePoints store;
  std::vector<int> closed_hits;  // after each tick in the stage "closed"
  std::optional<double> recognised_at;
  std::function<void()> each_step;
};

class CloseReopenSimModeTest : public CloseReopenSimTest,
                               public ::testing::WithParamInterface<bool> {
 protected:
  bool use_enter() const { return GetParam(); }
  std::vector<std::string> one_close() const {
    return {"Close Store", use_enter() ? "Enter" : "close OK"};
  }
};

INSTANTIATE_TEST_SUITE_P(Confirmation, CloseReopenSimModeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Enter" : "OkClick"; });

// One Close Store click, one confirmation, the store seen gone twice, the permit double-clicked
// in that same step, and the reopen through the name dialog to the verified store.
TEST_P(CloseReopenSimModeTest, ClosesOnceAndReopensWithThePermitAtOnce) {
  start(use_enter());
  ASSERT_TRUE(run.run_for(10));

  EXPECT_THAT(stops, ElementsAre(kVerified));
  EXPECT_EQ(close_inputs(), one_close());
  const std::vector<std::string> all = sent();
  EXPECT_EQ(std::count(all.begin(), all.end(), "Close Store"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "close OK"), use_enter() ? 0 : 1);
  EXPECT_EQ(game.close_store_clicks, 1);
  EXPECT_EQ(game.close_confirmations, 1);
  EXPECT_EQ(game.stray_clicks, 0);

  // The store left 12 ms after the confirmation. Checks 5 ms apart saw it, then nothing twice;
  // the second empty check is the step that double-clicked the permit.
  ASSERT_TRUE(game.store_closed_at);
  ASSERT_GE(closed_hits.size(), 2u);
  EXPECT_EQ(closed_hits.back(), 1) << "dropped in the step of the second empty check";
  EXPECT_EQ(closed_hits[closed_hits.size() - 2], 0) << "the store was seen after the confirmation";
  const double closed_seen = mark("closed_seen").value_or(0);
  EXPECT_GE(closed_seen, *game.store_closed_at + 0.005);
  EXPECT_LE(closed_seen, *game.store_closed_at + 0.0101);
  ASSERT_FALSE(game.permit_clicks.empty());
  EXPECT_EQ(game.permit_clicks.front(), closed_seen) << "the permit at once";
  EXPECT_EQ(mark("first_permit"), closed_seen);

  // The engine's records of the close.
  EXPECT_EQ(mark("close_ok"), game.close_confirmed_at);
  EXPECT_EQ(session.restock_close_to_ok_ms,
            round_to((*game.close_confirmed_at - *game.close_clicked_at) * 1000, 1));
  ASSERT_TRUE(session.restock_closure_ms);
  const std::optional<double> first_empty = session.restock_closure_ms->first_closed_observation_ms;
  ASSERT_TRUE(first_empty);
  EXPECT_GE(*first_empty, game.store_close_latency * 1000);
  EXPECT_LE(*first_empty, game.store_close_latency * 1000 + 5.1);
  EXPECT_THAT(reasons, IsSupersetOf({"Waiting for the known close-store confirmation.",
                                     "Close confirmed once. Waiting for the store window to "
                                     "disappear."}));

  // The permit works again: its double-click opened the name dialog, and the store reopened.
  EXPECT_THAT(game.submitted, ElementsAre("Varn Store"));
  EXPECT_TRUE(game.store_open());
  EXPECT_EQ(world.call_count("CreateDIBSection"), 1u) << "one capture surface for every check";
  expect_gdi_released();
  EXPECT_TRUE(world.keys_held_by_input().empty());
}

// The confirmation shows 2.49 s after the click: the search finds it, but the confirming step
// comes at or after the 2.5 s budget, so nothing is confirmed. (The budget is tested before either
// kind of confirmation; the OK mode stands for both, as each run searches for 2.5 s.)
TEST_F(CloseReopenSimTest, ConfirmationFoundAt249SecondsIsNeverConfirmed) {
  game.close_dialog_latency = 2.49;
  start(false);
  ASSERT_TRUE(run.run_for(10));

  EXPECT_THAT(stops, ElementsAre(kNotRecognized));
  ASSERT_TRUE(recognised_at);
  EXPECT_GE(*recognised_at - *game.close_clicked_at, 2.49);
  EXPECT_LT(*recognised_at - *game.close_clicked_at, 2.5);
  EXPECT_THAT(sent(), ElementsAre("Close Store")) << "no OK click";
  EXPECT_EQ(game.close_confirmations, 0);
  EXPECT_TRUE(game.close_confirmation_open());
  EXPECT_TRUE(game.store_open());
  expect_gdi_released();
}

TEST_F(CloseReopenSimTest, EmergencyStopBeforeTheFirstStepClicksNothing) {
  for (int key : kStopKeys) world.set_key(key, true);

  // The session's own chord test comes first.
  start(false);
  run.step();
  EXPECT_THAT(stops, ElementsAre("Stopped by user."));

  // The worker's own test, stepped alone on the same game.
  CloseReopen alone(desktop, game.target(), store, kStopKeys, clock.as_clock());
  try {
    alone.tick();
    ADD_FAILURE() << "the step went on";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Close & reopen stopped by emergency shortcut.");
  }

  EXPECT_THAT(sent(), ::testing::IsEmpty());
  EXPECT_EQ(game.close_store_clicks, 0);
  expect_gdi_released();
}

// The store is gone 2.48 s after the confirmation. The first check sees nothing; the second
// would have seen nothing too and completed the close, but its screen copy stalls 20 ms and it
// ends after the 2.5 s budget.
TEST_F(CloseReopenSimTest, SecondEmptyCheckEndingLateTookTooLong) {
  game.store_close_latency = 2.48;
  int copies_after_leaving = 0;
  world.before("BitBlt", [&](const sim::Call&) {
    if (!game.store_open() && ++copies_after_leaving == 2) clock.advance(0.02);
  });
  bool surface_held = false;
  each_step = [&] {
    if (worker() && worker()->capture_reader) surface_held = world.live_objects() > 0;
  };
  start(false);
  ASSERT_TRUE(run.run_for(10));

  EXPECT_THAT(stops, ElementsAre(kTooLong));
  EXPECT_EQ(copies_after_leaving, 2);
  ASSERT_TRUE(worker());
  EXPECT_EQ(worker()->closed_hits, 1) << "not counted as the second";
  EXPECT_THAT(sent(), ElementsAre("Close Store", "close OK")) << "and no permit click";
  EXPECT_TRUE(surface_held);
  EXPECT_FALSE(worker()->capture_reader);
  expect_gdi_released();
}

// Shift goes down while the Enter guard compares the confirmation (after the session's own
// modifier test passed): press_enter refuses, and no key goes out.
TEST_F(CloseReopenSimTest, ModifierHeldDuringTheEnterGuardSendsNoEnter) {
  bool armed = false;
  each_step = [&] { armed = armed || (worker() && worker()->confirm_sample); };
  world.before("BitBlt", [&](const sim::Call&) {
    if (armed) world.set_key(kShift, true);
  });
  start(true);
  ASSERT_TRUE(run.run_for(10));

  EXPECT_THAT(stops, ElementsAre(kEnterStopped));
  EXPECT_THAT(sent(), ElementsAre("Close Store"));
  for (const sim::InputEvent& e : world.input_log()) EXPECT_NE(e.input.type, win32::INPUT_KEYBOARD);
  EXPECT_EQ(game.close_confirmations, 0);
  EXPECT_TRUE(game.close_confirmation_open());
  expect_gdi_released();
}

// Every way a run can end while the worker holds its capture surface leaves no GDI object behind:
// the worker's own errors and the session's stops alike.
struct HeldCaptureCase {
  const char* name;
  std::function<void(CloseReopenSimTest&)> before;   // before the run starts
  std::function<void(CloseReopenSimTest&)> holding;  // once, when the surface is first held
  const char* reason;
};

const HeldCaptureCase kHeldCaptureCases[] = {
    {"StoreNeverLeaves", [](CloseReopenSimTest& t) { t.game.store_close_latency = 100; }, nullptr,
     kNotClosed},
    {"SlowChecksOfAStoreThatStays",
     [](CloseReopenSimTest& t) {
       t.game.store_close_latency = 100;
       t.world.before("BitBlt", [&t](const sim::Call&) { t.clock.advance(0.007); });
     },
     nullptr, kTooLong},
    {"ScreenCopyRefused", nullptr,
     [](CloseReopenSimTest& t) { t.world.fail("BitBlt", {.result = 0, .count = -1}); },
     "Cannot read the visible game screen."},
    {"EmergencyChord", nullptr,
     [](CloseReopenSimTest& t) {
       for (int key : kStopKeys) t.world.set_key(key, true);
     },
     "Stopped by user."},
    {"GameLostFocus", nullptr, [](CloseReopenSimTest& t) { t.world.set_foreground({}); },
     "Focus the captured game window."},
};

void PrintTo(const HeldCaptureCase& c, std::ostream* os) { *os << c.name; }

class CloseReopenSimCaptureTest : public CloseReopenSimTest,
                                  public ::testing::WithParamInterface<HeldCaptureCase> {};

INSTANTIATE_TEST_SUITE_P(EndsWhileHeld, CloseReopenSimCaptureTest,
                         ::testing::ValuesIn(kHeldCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CloseReopenSimCaptureTest, CaptureReleased) {
  const HeldCaptureCase& c = GetParam();
  if (c.before) c.before(*this);
  bool held = false;
  each_step = [&] {
    CloseReopen* w = worker();
    if (held || !w || !w->capture_reader) return;
    held = true;
    EXPECT_GT(world.live_objects(), 0u);
    if (c.holding) c.holding(*this);
  };
  start(false);
  ASSERT_TRUE(run.run_for(10));

  EXPECT_THAT(stops, ElementsAre(c.reason));
  EXPECT_TRUE(held);
  ASSERT_TRUE(worker()) << "the stopped run keeps its worker";
  EXPECT_FALSE(worker()->capture_reader);
  EXPECT_THAT(close_inputs(), ElementsAre("Close Store", "close OK"));
  EXPECT_TRUE(game.permit_clicks.empty());
  expect_gdi_released();
}

}  // namespace
}  // namespace varn
