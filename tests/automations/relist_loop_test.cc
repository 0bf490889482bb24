// The relisting worker on the simulated game: a real Desktop on the simulated desktop's bindings,
// the inventory, TO SELL and store looks painted with the reference renderer and seen through the
// real recognisers, on the fake clock.
#include "automations/relist_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "recognition/owner_store.h"
#include "reference/frame_paint.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "support/automations/relist_fixture.h"
#include "support/session/run_harness.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::varn::reference::ShopDialog;
using ::varn::testing::PermitAnswer;
using ::varn::testing::relist_refusal;
using ::varn::testing::RelistFixture;
using ::varn::testing::RelistGame;
using ::varn::testing::RunHarness;
using ::varn::testing::SimGame;

constexpr const char* kStoppedByUser = "Relisting stopped by user.";
constexpr const char* MODIFIERS = "Release shortcut modifiers before relisting.";

// A window of another program over a screen point.
win32::HWND cover(sim::World& world, Point p) {
  return world.create_window({.pid = 777,
                              .title = u"Notepad",
                              .rect = {p.x - 5, p.y - 5, p.x + 5, p.y + 5},
                              .fill = {200, 0, 0}});
}

class RelistTest : public RelistFixture {
 public:
  // The stages the worker went through, each once, from `loop`'s current one on.
  std::vector<std::string> stages;
  void note(const RelistLoop& loop) {
    const std::string_view text = stage_text(loop.stage);
    if (stages.empty() || stages.back() != text) stages.emplace_back(text);
  }
  bool noted_step(RelistLoop& loop) {
    note(loop);
    const bool done = step(loop);
    note(loop);
    return done;
  }
  bool cycle(RelistLoop& loop, double seconds) {
    const double until = clock.now() + seconds;
    while (clock.now() < until) {
      if (noted_step(loop)) return true;
    }
    return false;
  }

  // What the program sent, named by the control it hit: "click etc", "down 29", "up 30",
  // "type 5", ...
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const sim::InputEvent& e : world.input_log()) {
      if (e.input.type == win32::INPUT_MOUSE) {
        if ((e.input.payload.mouse.flags & win32::MOUSEEVENTF_LEFTDOWN) == 0) continue;
        out.push_back("click " + control({e.cursor.x, e.cursor.y}));
        continue;
      }
      const win32::Keyboard& k = e.input.payload.keyboard;
      const bool up = (k.flags & win32::KEYEVENTF_KEYUP) != 0;
      if (k.flags & win32::KEYEVENTF_UNICODE) {
        if (!up) out.push_back(std::string("type ") + static_cast<char>(k.scan));
      } else {
        out.push_back((up ? "up " : "down ") + std::to_string(k.scan));
      }
    }
    return out;
  }

  std::string control(Point p) const {
    const auto sale_point = [&](int ux, int uy) {
      return Point{SimGame::kRect.left + store.sale_origin.x + ux,
                   SimGame::kRect.top + store.sale_origin.y + uy};
    };
    if (p == store.etc_tab()) return "etc";
    if (p == store.cash_tab()) return "cash";
    if (p == store.item()) return "item";
    if (p == store.open_store()) return "open";
    if (p == store.confirm_ok()) return "confirm_ok";
    if (p == sale_point(176, 12)) return "quantity";
    if (p == sale_point(176, 40)) return "price";
    if (p == sale_point(208, 135)) return "ok";
    if (p == game.permit()) return "permit";
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  }
};

// --- Construction --------------------------------------------------------------------------

class RelistConstructionTest : public RelistTest {};

TEST_F(RelistConstructionTest, RefusesSettingsThatCannotStartALoop) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no price", [](Json& c) { c["price"] = ""; },
       "Enter a positive quantity and meso price within game limits."},
      {"reference of other amounts", [](Json& c) { c["sale_reference"]["quantity"] = "05"; },
       "Capture TO SELL with the same quantity and price before starting."},
      {"Open Store not captured", [](Json& c) { c["captures"].erase("open"); },
       "Capture the item, both selected inventory tabs, Open Store and its confirmation controls "
       "first."},
      {"captured in another window layout", [](Json& c) { c["rect"][0] = 101; },
       "Relisting layout changed. Capture the loop controls again."},
  };
  session.start(game.target(), 10, 120);
  const Json good = settings();
  for (const Case& c : cases) {
    Json config = good;
    c.change(config);
    EXPECT_EQ(relist_refusal([&] { RelistLoop loop(session, config); }), c.message) << c.what;
  }
}

TEST_F(RelistConstructionTest, InsistsOnTheCashTabAfterSamplingThePermit) {
  const Json config = settings();
  session.start(game.target(), 10, 120);
  store.set_tab(RelistGame::Tab::kEtc);
  world.clear_calls();
  EXPECT_EQ(relist_refusal([&] { RelistLoop loop(session, config); }),
            "Select the captured Cash tab before starting the loop.");
  // The permit's patch, then the Cash tab's: two screen copies.
  EXPECT_EQ(world.call_count("BitBlt"), 2u);
}

TEST_F(RelistConstructionTest, KeepsAPrivateCopyOfTheSettings) {
  Json config = settings();
  session.start(game.target(), 10, 120);
  RelistLoop loop(session, config);
  const Json original = config;
  config["quantity"] = "9";
  config["captures"].clear();
  EXPECT_EQ(loop.config, original);
  EXPECT_EQ(loop.captures.size(), 6u);
  EXPECT_EQ(loop.captures.at("item").sample.size(), 400u);
  EXPECT_EQ(loop.captures.at("open").point, store.open_store());
  EXPECT_EQ(loop.stage, RelistStage::kCapture);
  EXPECT_EQ(loop.permit_sample.size(), 48u);
}

TEST_F(RelistConstructionTest, NeedsTheSessionsTarget) {
  const Json config = settings();
  EXPECT_EQ(relist_refusal([&] { RelistLoop loop(session, config); }),
            "Capture the shop permit position first.");
}

// --- Guards and captures ---------------------------------------------------------------------

class RelistGuardTest : public RelistTest {};

struct SafeCase {
  const char* what;
  std::function<void(RelistTest&)> arrange;
  const char* message;
};

class RelistSafeTest : public RelistTest, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(RelistSafeTest, RefusesInItsOrder) {
  RelistLoop& loop = make_loop(settings());
  GetParam().arrange(*this);
  EXPECT_EQ(relist_refusal([&] { loop.safe(); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RelistSafeTest,
    ::testing::Values(
        SafeCase{"game behind another window",
                 [](RelistTest& t) {
                   t.world.set_foreground(cover(t.world, {20, 20}));
                 },
                 "Focus the captured game window."},
        // The emergency chord includes Ctrl and Alt: it is named before the modifiers.
        SafeCase{"emergency chord held",
                 [](RelistTest& t) {
                   for (int vk : t.session.stop_keys) t.world.set_key(vk, true);
                 },
                 kStoppedByUser},
        SafeCase{"run no longer active", [](RelistTest& t) { t.session.stop(); }, kStoppedByUser},
        SafeCase{"Open Store covered, Shift held",
                 [](RelistTest& t) {
                   cover(t.world, t.store.open_store());
                   t.world.set_key(16, true);
                 },
                 "Owner-store area is covered by another window."},
        SafeCase{"Shift held", [](RelistTest& t) { t.world.set_key(16, true); }, MODIFIERS},
        SafeCase{"Alt held", [](RelistTest& t) { t.world.set_key(18, true); }, MODIFIERS},
        SafeCase{"Ctrl held", [](RelistTest& t) { t.world.set_key(17, true); }, MODIFIERS},
        SafeCase{"nothing wrong", [](RelistTest&) {}, ""}),
    [](const ::testing::TestParamInfo<SafeCase>& info) {
      std::string name = info.param.what;
      std::replace_if(
          name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
      return name;
    });

TEST_F(RelistGuardTest, SafeLetsOnlyItsOwnCtrlThroughWhileSelecting) {
  RelistLoop& loop = make_loop(settings());
  loop.selecting = true;
  world.set_key(17, true);
  EXPECT_TRUE(loop.safe());
  world.set_key(18, true);
  EXPECT_EQ(relist_refusal([&] { loop.safe(); }), MODIFIERS);
  world.set_key(18, false);
  loop.selecting = false;
  EXPECT_EQ(relist_refusal([&] { loop.safe(); }), MODIFIERS);
}

TEST_F(RelistGuardTest, ClickRefusesACoveredControlWithoutInput) {
  RelistLoop& loop = make_loop(settings());
  cover(world, store.etc_tab());
  EXPECT_EQ(relist_refusal([&] { loop.click("etc"); }),
            "Relisting control is covered by another window.");
  EXPECT_TRUE(world.input_log().empty());
  loop.click("cash");
  EXPECT_THAT(sent(), ElementsAre("click cash"));
}

TEST_F(RelistGuardTest, ItemMatchesWithinItsTolerance) {
  struct Case {
    int positions;  // saved colours changed, from the first on
    int by;         // added to their red channel
    bool matches;
  };
  // 396 of 400 positions within 12 per channel match; 395 do not.
  const std::vector<Case> cases = {{4, 13, true}, {5, 13, false}, {400, 12, true}, {1, 200, true}};
  const Json good = settings();
  for (const Case& c : cases) {
    Json config = good;
    Json& sample = config["captures"]["item"]["sample"];
    for (int i = 0; i < c.positions; ++i) {
      const int red = sample[i][0].get<int>();
      sample[i][0] = red + c.by <= 255 ? red + c.by : red - c.by;
    }
    store.set_tab(RelistGame::Tab::kCash);
    RelistLoop& loop = make_loop(config);
    store.set_tab(RelistGame::Tab::kEtc);
    EXPECT_EQ(loop.matches("item"), c.matches) << c.positions << " changed by " << c.by;
    EXPECT_EQ(loop.pixels("item").size(), 400u);
  }
}

TEST_F(RelistGuardTest, ControlsMatchTheirCapturedStates) {
  RelistLoop& loop = make_loop(settings());
  EXPECT_TRUE(loop.matches("cash"));
  EXPECT_FALSE(loop.matches("etc"));
  store.set_tab(RelistGame::Tab::kEtc);
  EXPECT_TRUE(loop.matches("etc"));
  EXPECT_FALSE(loop.matches("cash"));
  store.set_store(RelistGame::Store::kSetup);
  EXPECT_TRUE(loop.matches("open"));
  store.set_store(RelistGame::Store::kOpen);
  EXPECT_FALSE(loop.matches("open"));
  EXPECT_EQ(loop.pixels("open").size(), 48u);
}

TEST_F(RelistGuardTest, DisabledOpenIsAnUnsaturatedMidGrey) {
  RelistLoop& loop = make_loop(settings());
  const WindowRect r = game.rect();
  const Point probe{store.open_store().x - r.left, store.open_store().y - r.top + 7};
  struct Case {
    Rgb colour;
    bool grey;
  };
  const std::vector<Case> cases = {{{110, 110, 110}, true},  {{230, 230, 230}, true},
                                   {{109, 120, 120}, false}, {{231, 225, 225}, false},
                                   {{120, 139, 130}, true},  {{120, 140, 130}, false}};
  for (const Case& c : cases) {
    ScreenFrame frame = reference::blank_frame(r.width(), r.height());
    reference::put(frame, probe.x, probe.y, c.colour);
    EXPECT_EQ(loop.disabled_open(frame), c.grey)
        << c.colour.r << ", " << c.colour.g << ", " << c.colour.b;
  }
  // The probe outside the frame reads black.
  EXPECT_FALSE(loop.disabled_open(reference::blank_frame(probe.x, probe.y, {150, 150, 150})));
  // The painted store: green while set up, grey once open.
  store.set_store(RelistGame::Store::kSetup);
  EXPECT_FALSE(loop.disabled_open(desktop.frame(game.identity())));
  store.set_store(RelistGame::Store::kOpen);
  EXPECT_TRUE(loop.disabled_open(desktop.frame(game.identity())));
}

TEST_F(RelistGuardTest, OwnerWantsOpenStoreBetweenSoldItemsAndCloseStore) {
  const Point close = store.close_store();
  const Point sold = store.sold_items();
  const Point open = store.open_store();
  struct Case {
    Point at;
    bool fits;
  };
  const std::vector<Case> cases = {
      {open, true},
      {{close.x + 20, open.y}, true},
      {{close.x - 20, open.y}, true},
      {{close.x + 21, open.y}, false},
      {{close.x - 21, open.y}, false},
      {{open.x, sold.y}, false},
      {{open.x, close.y}, false},
      {{open.x, sold.y + 1}, true},
      {{open.x, close.y - 1}, true},
  };
  const Json good = settings();
  store.show_setup_store();
  for (const Case& c : cases) {
    Json config = good;
    config["captures"]["open"]["point"] = Json::array({c.at.x, c.at.y});
    RelistLoop& loop = make_loop(config);
    const std::string failure =
        relist_refusal([&] { (void)loop.owner(desktop.frame(game.identity())); });
    EXPECT_EQ(failure,
              c.fits ? "" : "Owner store moved. Recapture Open Store before using the loop.")
        << c.at.x << ", " << c.at.y;
  }
  RelistLoop& loop = make_loop(good);
  const OwnerStoreMatch match = loop.owner(desktop.frame(game.identity()));
  EXPECT_EQ(match.button, (Point{close.x - game.rect().left, close.y - game.rect().top}));
}

TEST_F(RelistGuardTest, AdvanceSchedulesTheStage) {
  RelistLoop& loop = make_loop(settings());
  loop.hits = 3;
  const double t = clock.now();
  loop.advance(RelistStage::kEtc);
  EXPECT_EQ(loop.stage, RelistStage::kEtc);
  EXPECT_DOUBLE_EQ(loop.next, t + 0.04);
  EXPECT_DOUBLE_EQ(loop.deadline, t + 3);
  EXPECT_EQ(loop.hits, 0);
  loop.advance(RelistStage::kOpened, 0.04, 5);
  EXPECT_DOUBLE_EQ(loop.deadline, t + 5);
}

TEST_F(RelistGuardTest, BeginNeedsTheStoreInItsSetupLook) {
  RelistLoop& loop = make_loop(settings());
  EXPECT_EQ(relist_refusal([&] { loop.begin(); }), kNoUniqueOwnerStore);
  EXPECT_EQ(loop.stage, RelistStage::kCapture);
  store.set_store(RelistGame::Store::kOpen);
  EXPECT_EQ(relist_refusal([&] { loop.begin(); }),
            "Open Store is not in the captured setup state. Inspect the store before looping.");
  EXPECT_EQ(loop.stage, RelistStage::kCapture);
  store.set_store(RelistGame::Store::kSetup);
  const double t = clock.now();
  loop.begin();
  EXPECT_EQ(loop.stage, RelistStage::kEtc);
  EXPECT_DOUBLE_EQ(loop.next, t + 0.04);
  EXPECT_DOUBLE_EQ(loop.deadline, t + 3);
}

TEST_F(RelistGuardTest, SaleGuardAnswersFalseWhenTheDialogChangesOrFocusGoes) {
  RelistLoop& loop = make_loop(settings());
  store.show_setup_store();
  store.open_sale("1", "");
  loop.sale_points = loop.sale();
  const WindowRect r = game.rect();
  EXPECT_EQ(loop.sale_points->quantity,
            (Point{r.left + store.sale_origin.x + 176, r.top + store.sale_origin.y + 12}));
  EXPECT_TRUE(loop.sale_guard());

  store.sale_origin.x += 1;  // moved by one pixel
  store.repaint();
  EXPECT_FALSE(loop.sale_guard());
  store.sale_origin.x -= 1;
  store.repaint();
  EXPECT_TRUE(loop.sale_guard());

  world.set_foreground(cover(world, {20, 20}));
  EXPECT_FALSE(loop.sale_guard());
  world.set_foreground(game.window());
  store.close_sale();
  EXPECT_FALSE(loop.sale_guard());
  EXPECT_EQ(relist_refusal([&] { (void)loop.sale(); }),
            "No unique TO SELL dialog found. Loop stopped without listing an item.");
}

TEST_F(RelistGuardTest, OpenGuardSeesTheConfirmationHeader) {
  RelistLoop& loop = make_loop(settings());
  store.set_store(RelistGame::Store::kConfirming);
  EXPECT_TRUE(loop.open_guard());
  world.set_key(16, true);
  EXPECT_FALSE(loop.open_guard());
  world.set_key(16, false);
  store.set_store(RelistGame::Store::kSetup);
  EXPECT_FALSE(loop.open_guard());
}

// --- The stage machine -----------------------------------------------------------------------

class RelistCycleTest : public RelistTest {};

TEST_F(RelistCycleTest, OneCycleListsOpensWatchesAndHandsBack) {
  store.sell_outs = {0.5};
  RelistLoop& loop = begun_loop(true);
  ASSERT_TRUE(cycle(loop, 5));
  EXPECT_THAT(stages,
              ElementsAre("etc", "item", "item_second", "sale", "quantity", "price", "sale_ok",
                          "listed", "cash", "confirm", "opened", "watch", "capture"));
  // Ctrl+A before each field's digits, the digits as saved, no Enter; the listing is confirmed by
  // OK only.
  EXPECT_THAT(sent(),
              ElementsAre("click etc", "click item", "click item", "click quantity", "down 29",
                          "down 30", "up 30", "up 29", "type 5", "click price", "down 29",
                          "down 30", "up 30", "up 29", "type 2", "type 5", "type 0", "click ok",
                          "click cash", "click open", "click confirm_ok"));
  ASSERT_EQ(store.listings.size(), 1u);
  EXPECT_EQ(store.listings[0].quantity, "5");
  EXPECT_EQ(store.listings[0].price, "250");
  EXPECT_EQ(loop.cycles, 1);
  EXPECT_EQ(loop.hits, 0);
  EXPECT_FALSE(loop.selecting);
  EXPECT_EQ(loop.watch_samples.size(), 2u);
  EXPECT_EQ(loop.watch_samples[0].first, (Point{store.close_store().x - game.rect().left,
                                                store.close_store().y - game.rect().top}));
  // Idle again: later calls answer false and step nothing.
  world.clear_input_log();
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(step(loop));
  EXPECT_EQ(loop.stage, RelistStage::kCapture);
  EXPECT_TRUE(world.input_log().empty());
}

TEST_F(RelistCycleTest, WithoutTheConfirmationOpenStoreLeadsStraightToOpened) {
  store.sell_outs = {0.3};
  RelistLoop& loop = begun_loop(false);
  ASSERT_TRUE(cycle(loop, 5));
  EXPECT_THAT(stages, IsSupersetOf({"cash", "opened", "watch"}));
  EXPECT_EQ(std::count(stages.begin(), stages.end(), "confirm"), 0);
  EXPECT_EQ(store.confirm_clicks, 0);
  EXPECT_EQ(loop.cycles, 1);
}

TEST_F(RelistCycleTest, StatusTextNamesTheStageOfTheStepAndTheOpenings) {
  RelistLoop& loop = begun_loop();
  step(loop);  // not due yet: 0.04 s after begin
  EXPECT_EQ(session.reason, "Clicking. Stop when shop setup opens.");
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.stage == RelistStage::kItem; }, 1));
  EXPECT_EQ(session.reason, "Relisting loop: etc | verified openings: 0.");
  loop.cycles = 2;
  ASSERT_TRUE(step_to(loop, "quantity"));
  EXPECT_EQ(session.reason, "Relisting loop: sale | verified openings: 2.");
}

TEST_F(RelistCycleTest, ADialogAlreadyOpenAfterTheFirstClickGetsNoSecondClick) {
  store.opens_on_first_click = true;
  store.sale_latency = 0.01;
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "price"));
  EXPECT_EQ(store.item_clicks, 1);
  EXPECT_THAT(stages, ::testing::Not(::testing::Contains("sale")));
}

class RelistSecondClickTest : public RelistTest {
 public:
  // Steps the worker to its second item click, due `late` seconds after the first.
  std::string second_click_after(double late) {
    RelistLoop& loop = begun_loop();
    if (!step_to(loop, "item_second")) return "never reached item_second";
    clock.set(*loop.item_click_at + late);
    game.update();
    store.update();
    return relist_refusal([&] { loop.tick(); });
  }
};

TEST_F(RelistSecondClickTest, IsSent250msAfterTheFirst) {
  EXPECT_EQ(second_click_after(0.25), "");
  EXPECT_EQ(store.sale_double_clicks, 1);
}

TEST_F(RelistSecondClickTest, IsNotSentLater) {
  EXPECT_EQ(second_click_after(0.2501),
            "Double-click timing was delayed. Relisting stopped before sending a late click.");
  EXPECT_EQ(store.item_clicks, 1);
}

TEST_F(RelistCycleTest, AMissingItemIsNeverClicked) {
  RelistLoop& loop = begun_loop();
  store.item_stock = 0;  // sold elsewhere since the capture
  store.repaint();
  EXPECT_EQ(fail_within(loop, 1),
            "Selected item is missing or changed. Loop stopped without listing another item.");
  EXPECT_EQ(loop.stage, RelistStage::kItem);
  EXPECT_THAT(sent(), ElementsAre("click etc"));
}

TEST_F(RelistCycleTest, AnItemThatChangesAfterTheFirstClickGetsNoSecond) {
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "item_second"));
  store.item_stock = 0;
  store.repaint();
  EXPECT_EQ(fail_within(loop, 1), "Item changed before its double-click completed.");
  EXPECT_EQ(store.item_clicks, 1);
}

TEST_F(RelistCycleTest, ATOSellRefusalOtherThanNoDialogEndsTheWait) {
  RelistLoop& loop = begun_loop();
  store.bundle_ticked = true;
  EXPECT_EQ(fail_within(loop, 1),
            "Bundle selling is not supported by the relisting loop. Uncheck Sell in a bundle.");
  EXPECT_EQ(loop.stage, RelistStage::kSale);
  EXPECT_EQ(store.focus(), RelistGame::Field::kNone);
}

TEST_F(RelistCycleTest, ATOSellDialogThatMovedIsNotTypedInto) {
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "quantity"));
  store.sale_origin.y += 1;
  store.repaint();
  EXPECT_EQ(fail_within(loop, 1),
            "TO SELL dialog changed before entering the saved quantity or price.");
  EXPECT_EQ(store.quantity_text(), "1");
  EXPECT_EQ(store.focus(), RelistGame::Field::kNone);
}

TEST_F(RelistCycleTest, ADialogChangeDuringCtrlAStopsTheChordAndReleasesIt) {
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "quantity"));
  // The game moves the dialog as Ctrl goes down: the guard before A sees it.
  const sim::HookId hook = world.on_input([&](const sim::InputEvent& e) {
    if (e.input.type == win32::INPUT_KEYBOARD && e.input.payload.keyboard.scan == 29 &&
        (e.input.payload.keyboard.flags & win32::KEYEVENTF_KEYUP) == 0) {
      store.sale_origin.x += 2;
      store.repaint();
    }
  });
  world.clear_input_log();
  EXPECT_EQ(fail_within(loop, 1), "Keyboard action stopped: game focus or target changed.");
  world.remove_hook(hook);
  store.sale_origin.x -= 2;  // names the clicks by the dialog's place when they went out
  EXPECT_THAT(sent(), ElementsAre("click quantity", "down 29", "up 29"));
  EXPECT_FALSE(loop.selecting);
  EXPECT_FALSE(world.key_down(17));
}

TEST_F(RelistCycleTest, AReadbackMismatchStopsBeforeOK) {
  store.select_all_works = false;  // the digits join the field's "1" instead of replacing it
  RelistLoop& loop = begun_loop();
  EXPECT_EQ(fail_within(loop, 2),
            "Quantity or price readback does not match the captured reference. Loop stopped "
            "before confirming.");
  EXPECT_EQ(store.quantity_text(), "15");
  EXPECT_EQ(loop.stage, RelistStage::kSaleOk);
  EXPECT_TRUE(store.listings.empty());
  EXPECT_THAT(sent(), ::testing::Not(::testing::Contains("click ok")));
}

TEST_F(RelistCycleTest, ATOSellDialogThatChangedBeforeOKIsNotConfirmed) {
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "sale_ok"));
  store.sale_origin.x -= 1;
  store.repaint();
  EXPECT_EQ(fail_within(loop, 1), "TO SELL changed. Loop stopped without confirming the listing.");
  EXPECT_TRUE(store.listings.empty());
}

TEST_F(RelistCycleTest, ATOSellDialogThatMovesDuringTheReadbackIsNotConfirmed) {
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "sale_ok"));
  // The dialog moves between the guard's look and the step's own capture.
  int copies = 0;
  const sim::HookId hook = world.after("BitBlt", [&](const sim::Call&) {
    if (++copies == 1) {
      store.sale_origin.x += 3;
      store.repaint();
    }
  });
  EXPECT_EQ(fail_within(loop, 1), "TO SELL dialog changed before confirmation.");
  world.remove_hook(hook);
  EXPECT_TRUE(store.listings.empty());
}

TEST_F(RelistCycleTest, AnUnknownDialogAfterListingStopsTheLoop) {
  store.unknown_after_listing = true;
  RelistLoop& loop = begun_loop();
  EXPECT_EQ(fail_within(loop, 2), "Unknown dialog after listing. Loop stopped.");
  EXPECT_EQ(loop.stage, RelistStage::kListed);
  EXPECT_EQ(store.listings.size(), 1u);
  EXPECT_THAT(sent(), ::testing::Not(::testing::Contains("click cash")));
}

TEST_F(RelistCycleTest, ListedWaitsWhileTOSellIsOpenAndWhileTheStoreIsHidden) {
  store.listing_latency = 0.5;
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "listed"));
  const double listed_at = clock.now();
  // The store's window hidden for a while after TO SELL closed.
  store.overpaint = [](ScreenFrame& f) { reference::fill(f, {40, 60, 260, 200}, {24, 28, 36}); };
  store.repaint();
  ASSERT_TRUE(step_until(
      loop, [&] { return !store.sale_open(); }, 1));
  EXPECT_GE(clock.now() - listed_at, 0.5);
  for (int i = 0; i < 30; ++i) step(loop);
  EXPECT_EQ(loop.stage, RelistStage::kListed);
  store.overpaint = nullptr;
  store.repaint();
  ASSERT_TRUE(step_to(loop, "cash", 1));
  EXPECT_LT(clock.now() - listed_at, 3);
}

TEST_F(RelistCycleTest, OpenStoreThatChangedIsNotPressed) {
  RelistLoop& loop = begun_loop();
  ASSERT_TRUE(step_to(loop, "cash"));
  store.set_store(RelistGame::Store::kOpen);  // someone else opened it
  EXPECT_EQ(fail_within(loop, 1), "Open Store button changed before opening.");
  EXPECT_EQ(store.open_store_clicks, 0);
}

TEST_F(RelistCycleTest, TheConfirmationMustShowOnTwoDueStepsInARowAndOnceMore) {
  store.confirm_latency = 0.01;
  RelistLoop& loop = begun_loop(true);
  ASSERT_TRUE(step_to(loop, "confirm"));
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.hits == 1; }, 1));
  // One due step without the header: the count starts again.
  store.set_store(RelistGame::Store::kSetup);
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.hits == 0; }, 1));
  store.set_store(RelistGame::Store::kConfirming);
  const double shown = clock.now();
  ASSERT_TRUE(step_to(loop, "opened", 1));
  EXPECT_EQ(store.confirm_clicks, 1);
  // Two due steps 0.03 s apart: the click follows the second sighting.
  EXPECT_GE(clock.now() - shown, RelistLoop::kStepSpacing);
}

TEST_F(RelistCycleTest, OpenedCountsOnlyStepsThatSeeTheOpenStore) {
  store.open_latency = 0.01;
  RelistLoop& loop = begun_loop(false);
  ASSERT_TRUE(step_to(loop, "opened"));
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.hits == 1; }, 1));
  // A step that cannot recognise the store neither counts nor resets.
  store.overpaint = [](ScreenFrame& f) { reference::fill(f, {40, 60, 260, 200}, {24, 28, 36}); };
  store.repaint();
  const double hidden = clock.now();
  while (clock.now() < hidden + 0.2) step(loop);
  EXPECT_EQ(loop.hits, 1);
  EXPECT_EQ(loop.stage, RelistStage::kOpened);
  // The setup look again resets.
  store.overpaint = nullptr;
  store.set_store(RelistGame::Store::kSetup);
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.hits == 0; }, 1));
  EXPECT_EQ(loop.cycles, 0);
  store.set_store(RelistGame::Store::kOpen);
  ASSERT_TRUE(step_to(loop, "watch", 1));
  EXPECT_EQ(loop.cycles, 1);
}

TEST_F(RelistCycleTest, WatchNeverTimesOutAndNeedsTheStoreGoneTwiceInARow) {
  store.sell_outs = {10};
  RelistLoop& loop = begun_loop(false);
  ASSERT_TRUE(step_to(loop, "watch"));
  // Past the 3 s a stage would have: an open store is watched for as long as it is open.
  EXPECT_FALSE(until_handed_back(loop, 3.5));
  // Gone for one due step, then back: the count starts again.
  store.set_store(RelistGame::Store::kNone);
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.hits == 1; }, 1));
  store.set_store(RelistGame::Store::kOpen);
  ASSERT_TRUE(step_until(
      loop, [&] { return loop.hits == 0; }, 1));
  EXPECT_EQ(loop.stage, RelistStage::kWatch);
  store.set_store(RelistGame::Store::kNone);
  const double gone = clock.now();
  ASSERT_TRUE(until_handed_back(loop, 1));
  EXPECT_GE(clock.now() - gone, RelistLoop::kStepSpacing);
  EXPECT_EQ(loop.stage, RelistStage::kCapture);
  EXPECT_EQ(loop.hits, 0);
}

TEST_F(RelistCycleTest, SafetyRunsOnEveryCallEvenBeforeTheNextStepIsDue) {
  RelistLoop& loop = begun_loop();
  const double next = loop.next;
  ASSERT_LT(clock.now(), next);
  EXPECT_FALSE(loop.tick());
  EXPECT_EQ(loop.next, next);
  world.set_key(16, true);
  EXPECT_EQ(relist_refusal([&] { loop.tick(); }), MODIFIERS);
  EXPECT_EQ(loop.stage, RelistStage::kEtc);
}

struct WatchCase {
  const char* what;
  double sell_out;  // seconds from the opening to the sell-out
  std::function<void(RelistTest&)> arrange;
  const char* message;
};

class RelistWatchTest : public RelistTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(RelistWatchTest, StopsOnAnUnexpectedSight) {
  store.sell_outs = {GetParam().sell_out};
  RelistLoop& loop = begun_loop(false);
  ASSERT_TRUE(step_to(loop, "watch"));
  GetParam().arrange(*this);
  world.clear_input_log();
  EXPECT_EQ(fail_within(loop, 2), GetParam().message);
  EXPECT_EQ(loop.stage, RelistStage::kWatch);
  EXPECT_TRUE(world.input_log().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sights, RelistWatchTest,
    ::testing::Values(
        WatchCase{"UnknownDialog", 100, [](RelistTest& t) { t.store.show_unknown_dialog(true); },
                  "Unknown dialog while watching the shop. Loop stopped without clicking."},
        // The green mark gone: the store is not recognised, yet Close Store still shows.
        WatchCase{"ControlsRemain", 100,
                  [](RelistTest& t) {
                    t.store.overpaint = [](ScreenFrame& f) {
                      reference::fill(f, {183, 156, 12, 12}, {50, 42, 38});
                    };
                    t.store.repaint();
                  },
                  "Owner-store controls remain visible but are not uniquely recognized. Loop "
                  "stopped."},
        WatchCase{"CashTabGone", 0.3,
                  [](RelistTest& t) { t.store.tab_after_sell_out = RelistGame::Tab::kEtc; },
                  "Shop disappeared but Cash inventory or the permit is not verified. Loop "
                  "stopped."},
        WatchCase{"PermitGone", 0.3,
                  [](RelistTest& t) {
                    t.store.overpaint = [](ScreenFrame& f) {
                      reference::fill(f, {604, 424, 32, 32}, {70, 70, 78});
                    };
                  },
                  "Shop disappeared but Cash inventory or the permit is not verified. Loop "
                  "stopped."},
        WatchCase{"SetupAgain", 100,
                  [](RelistTest& t) { t.store.set_store(RelistGame::Store::kSetup); },
                  "Store is no longer open but its setup remains visible. Inspect it manually."}),
    [](const ::testing::TestParamInfo<WatchCase>& info) { return info.param.what; });

struct TimeoutCase {
  const char* what;
  const char* stage;
  std::function<void(RelistGame&)> arrange;
  double timeout;
};

class RelistTimeoutTest : public RelistTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(RelistTimeoutTest, AStageFailsOnItsFirstDueStepAtTheDeadline) {
  const TimeoutCase& c = GetParam();
  RelistLoop& loop = begun_loop(true);
  c.arrange(store);
  ASSERT_TRUE(step_to(loop, c.stage));
  const double entered = clock.now();
  const double deadline = loop.deadline;
  EXPECT_NEAR(deadline - entered, c.timeout, kPoll + 1e-9);
  EXPECT_EQ(fail_within(loop, c.timeout + 1), std::string("Relisting step timed out: ") + c.stage +
                                                  ". Inspect the game before restarting.");
  EXPECT_GE(clock.now(), deadline);
  EXPECT_LT(clock.now(), deadline + RelistLoop::kStepSpacing + kPoll);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RelistTimeoutTest,
    ::testing::Values(
        TimeoutCase{"EtcTabNeverShows", "item", [](RelistGame& g) { g.tab_latency = 10; }, 3},
        TimeoutCase{"NoTOSell", "sale", [](RelistGame& g) { g.sale_opens = false; }, 3},
        // A dialog that shows exactly at the deadline is too late: the deadline is tested first.
        TimeoutCase{"TOSellAtTheDeadline", "sale", [](RelistGame& g) { g.sale_latency = 3; }, 3},
        TimeoutCase{"NoConfirmation", "confirm", [](RelistGame& g) { g.confirm_message = false; },
                    5},
        TimeoutCase{"StoreNeverOpens", "opened", [](RelistGame& g) { g.store_opens = false; }, 5}),
    [](const ::testing::TestParamInfo<TimeoutCase>& info) { return info.param.what; });

// --- Whole relisting cycles through the click session ------------------------------------------

class RelistWholeRunTest : public RelistTest {
 public:
  RelistWholeRunTest() : run(session, clock) {
    run.before_tick = [this] {
      game.update();
      store.update();
    };
    run.after_tick = [this] {
      if (reasons.empty() || reasons.back() != session.reason) reasons.push_back(session.reason);
    };
  }

  // A relisting run as the window starts it: the session, both dialog handlers, the worker.
  void start_relisting(const Json& config) {
    const DialogCalibration name = game.calibrate(ShopDialog::kName, desktop);
    const DialogCalibration retry = game.calibrate(ShopDialog::kRetry, desktop);
    session.start(game.target(), 10, 120);
    session.auto_name = std::make_unique<AutoName>(desktop, game.target(), name, "Varn Store",
                                                   session.stop_keys, clock.as_clock());
    session.auto_retry = std::make_unique<AutoRetry>(desktop, game.target(), retry,
                                                     session.stop_keys, clock.as_clock());
    session.loop = std::make_unique<RelistLoop>(session, config);
    world.clear_input_log();
  }

  RelistLoop& worker() { return static_cast<RelistLoop&>(*session.loop); }

  RunHarness run;
  std::vector<std::string> reasons;
};

TEST_F(RelistWholeRunTest, TwoCyclesRelistAndReopenThroughThePermit) {
  const Json config = settings(true);
  game.permit_answers = {PermitAnswer::kNameDialog, PermitAnswer::kNameDialog};
  store.sell_outs = {1.5, 1.0};
  start_relisting(config);

  // Cycle 1 starts from the permit run: double-clicks, the name, the store seen twice, begin.
  ASSERT_TRUE(run.run_until([&] { return worker().stage != RelistStage::kCapture; }, 5))
      << session.reason;
  EXPECT_EQ(game.submitted, std::vector<std::string>{"Varn Store"});
  ASSERT_TRUE(run.run_until([&] { return worker().cycles == 1; }, 5)) << session.reason;
  // Sold out: the worker hands back and the session reopens the store with the permit.
  ASSERT_TRUE(run.run_until([&] { return worker().stage == RelistStage::kCapture; }, 5))
      << session.reason;
  EXPECT_TRUE(session.restock_mode);
  const std::size_t permit_clicks = game.permit_clicks.size();
  ASSERT_TRUE(run.run_until([&] { return worker().stage != RelistStage::kCapture; }, 5))
      << session.reason;
  EXPECT_GT(game.permit_clicks.size(), permit_clicks);
  EXPECT_EQ(game.submitted.size(), 2u);
  ASSERT_TRUE(run.run_until([&] { return worker().cycles == 2; }, 5)) << session.reason;
  ASSERT_TRUE(run.run_until([&] { return worker().stage == RelistStage::kCapture; }, 5))
      << session.reason;

  // Back to the permit: nothing answers any more, and the run keeps trying.
  run.run_for(0.5);
  EXPECT_TRUE(session.active) << session.reason;
  EXPECT_EQ(worker().cycles, 2);
  EXPECT_EQ(store.openings, 2);
  EXPECT_EQ(store.sell_outs_done, 2);
  ASSERT_EQ(store.listings.size(), 2u);
  for (const RelistGame::Listing& l : store.listings) {
    EXPECT_EQ(l.quantity, "5");
    EXPECT_EQ(l.price, "250");
  }
  EXPECT_EQ(store.confirm_clicks, 2);
  EXPECT_THAT(reasons, IsSupersetOf({"Name submitted. Waiting for the store or the known failure "
                                     "message.",
                                     "Relisting loop: sale | verified openings: 0.",
                                     "Relisting loop: watch | verified openings: 1.",
                                     "Relisting loop: sale | verified openings: 1.",
                                     "Relisting loop: watch | verified openings: 2."}));
  EXPECT_TRUE(stops.empty());
}

TEST_F(RelistWholeRunTest, AWorkerFailureStopsTheRunWithItsSentence) {
  const Json config = settings(true);
  game.permit_answers = {PermitAnswer::kNameDialog};
  store.item_stock = 0;
  start_relisting(config);
  EXPECT_TRUE(run.run_for(5));
  EXPECT_THAT(stops, ElementsAre("Selected item is missing or changed. Loop stopped without "
                                 "listing another item."));
  EXPECT_EQ(session.reason, stops.back());
}

}  // namespace
}  // namespace varn
