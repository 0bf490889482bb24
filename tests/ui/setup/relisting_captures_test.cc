// The relisting captures: the six controls at the cursor and the TO SELL reference, on the
// simulated game with its relisting layer and on plain scenes painted for the edge cases; the
// layout reset, the order of the panel's line, the margins and the Open Store rule, the
// confirmation's OK rule, the reference at another dialog scale and the file's exact bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automations/sale_mask.h"
#include "core/json.h"
#include "support/automations/relist_game.h"
#include "support/automations/sale_dialog_painter.h"
#include "support/fake_clock.h"
#include "support/session/sim_game.h"
#include "support/temp_dir.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::failure_text;
using test::SetupRig;
using test::to_win32;
using testing::RelistGame;
using testing::SimGame;

constexpr const char* kSaved = "Relisting capture saved. No game input sent.";

class RelistingOnTheGameTest : public ::testing::Test {
 protected:
  RelistingOnTheGameTest() {
    rig.flows.state.target = game.target();
    world.clear_input_log();
  }
  void capture_at(const char* key, Point at) {
    world.set_cursor(to_win32(at));
    rig.flows.capture_loop(key);
  }

  sim::World world;
  testing::FakeClock clock;
  SimGame game{world, clock};
  RelistGame store{game, world, clock};
  SetupRig rig{world, clock};
};

TEST_F(RelistingOnTheGameTest, EveryCaptureOfTheSetupIsStoredInOrderAndWrittenAsItsJson) {
  const Json expected = store.capture_settings(rig.desktop, "5", "250", true);
  rig.loop_quantity.value = " 5 ";
  rig.loop_price.value = "250";

  store.set_tab(RelistGame::Tab::kEtc);
  capture_at("etc", store.etc_tab());
  EXPECT_EQ(rig.loop_hint.value, "Captured: etc. Start with Cash selected.");
  EXPECT_EQ(rig.hint.value, kSaved);
  capture_at("item", store.item());
  capture_at("etc", store.etc_tab());  // retaken: keeps its place
  EXPECT_EQ(rig.loop_hint.value, "Captured: etc, item. Start with Cash selected.");
  store.set_tab(RelistGame::Tab::kCash);
  capture_at("cash", store.cash_tab());
  store.set_store(RelistGame::Store::kSetup);
  capture_at("open", store.open_store());
  store.set_store(RelistGame::Store::kConfirming);
  capture_at("confirm_header", store.confirm_header());
  capture_at("confirm_ok", store.confirm_ok());
  EXPECT_EQ(
      rig.loop_hint.value,
      "Captured: etc, item, cash, open, confirm_header, confirm_ok. Start with Cash selected.");

  store.set_store(RelistGame::Store::kSetup);
  store.open_sale("5", "250");
  rig.hint.value = "unchanged";
  world.set_cursor({1, 1});  // the reference does not look at the cursor
  rig.flows.capture_loop("sale");
  EXPECT_EQ(rig.loop_hint.value,
            "Quantity/price reference captured. Cancel TO SELL manually, then select Cash.");
  EXPECT_EQ(rig.hint.value, "unchanged");

  EXPECT_EQ(rig.flows.state.loop_config, expected);
  EXPECT_EQ(testing::read_file(rig.loop_file()), write_json_line(expected));
  EXPECT_EQ(rig.dir.entries(), std::vector<std::string>{"Varnlo Loop.json"});
  EXPECT_TRUE(world.input_log().empty());
}

TEST_F(RelistingOnTheGameTest, ACaptureInAnotherLayoutDropsTheOldCapturesFirst) {
  WindowRect other = game.rect();
  other.right -= 100;
  rig.flows.state.loop_config = test::ready_loop_config(other, "7", "99");
  rig.loop_quantity.value = "7";
  // Refused later (no saved confirmation message), yet the old layout is gone.
  EXPECT_EQ(failure_text([&] { capture_at("confirm_ok", store.confirm_ok()); }),
            "ValueError: Show and capture the opening-confirmation message before its OK button.");
  const Json& after_refusal = rig.flows.state.loop_config;
  EXPECT_EQ(after_refusal.at("captures"), Json::object());
  EXPECT_TRUE(after_refusal.at("sale_reference").is_null());
  EXPECT_FALSE(std::filesystem::exists(rig.loop_file()));

  capture_at("cash", store.cash_tab());
  const Json& s = rig.flows.state.loop_config;
  const WindowRect r = game.rect();
  EXPECT_EQ(s.at("rect"), Json::array({r.left, r.top, r.right, r.bottom}));
  EXPECT_EQ(s.at("captures").size(), 1u);
  EXPECT_EQ(s.at("quantity"), "7");
  EXPECT_EQ(rig.loop_hint.value, "Captured: cash. Start with Cash selected.");
}

TEST_F(RelistingOnTheGameTest, CommonRefusals) {
  struct Case {
    const char* key;
    std::function<void()> change;
    const char* failure;
  };
  const std::vector<Case> cases{
      {"stock", [] {}, "ValueError: Unknown relisting capture."},
      {"cash", [&] { rig.flows.state.target.reset(); }, "ValueError: Capture the permit first."},
      {"cash",
       [&] {
         world.set_cursor({5, 5});
       },
       "ValueError: Hover over the loop control inside the captured game."},
      {"cash", [&] { world.set_foreground({}); }, "ValueError: Focus the captured game window."},
      // A comma in the panel's quantity: the reference refuses before any screen read.
      {"sale", [&] { rig.loop_quantity.value = "1,000"; },
       "ValueError: Use whole quantity and meso price values without commas."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    rig.flows.state.target = game.target();
    world.set_foreground(game.window());
    world.set_cursor(to_win32(store.cash_tab()));
    rig.loop_quantity.value = "1";
    c.change();
    const std::size_t grabs = world.call_count("BitBlt");
    EXPECT_EQ(failure_text([&] { rig.flows.capture_loop(c.key); }), c.failure);
    if (std::string(c.key) == "sale") {
      EXPECT_EQ(world.call_count("BitBlt"), grabs);
    }
  }
}

// A plain game window with striped areas where the tests need distinctive samples.
class RelistingEdgeTest : public ::testing::Test {
 protected:
  static constexpr Rgb kStripeA{230, 220, 90};
  static constexpr Rgb kStripeB{30, 40, 160};

  static Rgb stripe(int x, int y) { return (x / 3 + y / 3) % 2 ? kStripeA : kStripeB; }

  RelistingEdgeTest() {
    scene.overpaint = [this](ScreenFrame& frame) {
      for (const PanelBox& box : striped) {
        for (int y = box.top; y < box.top + box.height; ++y) {
          for (int x = box.left; x < box.left + box.width; ++x) {
            testing::set_pixel(frame, x, y, stripe(x, y));
          }
        }
      }
      if (sale) testing::paint_sale_dialog(frame, *sale);
    };
    scene.repaint();
    rig.flows.state.target = scene.target();
  }
  // Screen point of window point (x, y).
  Point at(int x, int y) const { return {scene.rect().left + x, scene.rect().top + y}; }
  std::string capture(const char* key, Point cursor) {
    world.set_cursor(to_win32(cursor));
    return failure_text([&] { rig.flows.capture_loop(key); });
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
  std::vector<PanelBox> striped{{0, 100, 60, 60}, {200, 200, 300, 200}};
  std::optional<testing::SaleDialogDrawing> sale;
};

TEST_F(RelistingEdgeTest, TheItemKeepsTenPixelsFromTheWindowEdges) {
  EXPECT_EQ(capture("item", at(9, 130)), "ValueError: Hover over the center of the item icon.");
  EXPECT_EQ(capture("item", at(10, 130)), "(none)");
  // The block starts at the window's left edge, 10 px above the point, row by row.
  Json block = Json::array();
  for (int y = 120; y < 140; ++y) {
    for (int x = 0; x < 20; ++x) {
      const Rgb c = stripe(x, y);
      block.push_back(Json::array({c.r, c.g, c.b}));
    }
  }
  EXPECT_EQ(rig.flows.state.loop_config.at("captures").at("item").at("sample"), block);
  EXPECT_EQ(capture("item", at(400, 590)), "ValueError: Hover over the center of the item icon.");
}

TEST_F(RelistingEdgeTest, OpenStoreLiesBetweenSoldItemsAndCloseStoreWithinTwentyPixels) {
  // The own store as the recogniser reports it, in frame points.
  rig.owner_store = [](const ScreenFrame&) {
    return OwnerStoreMatch{.button = {300, 360}, .sold = {300, 250}, .score = 1};
  };
  EXPECT_EQ(capture("open", at(320, 300)), "(none)");
  EXPECT_EQ(capture("open", at(280, 359)), "(none)");
  const char* kRefused =
      "ValueError: Capture Open Store between Sold Items and Close Store in your own shop.";
  EXPECT_EQ(capture("open", at(321, 300)), kRefused);
  EXPECT_EQ(capture("open", at(279, 300)), kRefused);
  EXPECT_EQ(capture("open", at(300, 250)), kRefused);
  EXPECT_EQ(capture("open", at(300, 360)), kRefused);
  EXPECT_EQ(capture("open", at(30, 500)),
            "ValueError: Choose the control text or item icon, not a solid background.");
}

TEST_F(RelistingEdgeTest, TheConfirmationOkNeedsItsMessageStillShowing) {
  const char* kNoMessage =
      "ValueError: Show and capture the opening-confirmation message before its OK button.";
  const Point plain = at(30, 500);
  EXPECT_EQ(capture("confirm_ok", plain), kNoMessage);
  EXPECT_EQ(capture("confirm_header", plain),
            "ValueError: Choose the control text or item icon, not a solid background.");
  EXPECT_EQ(capture("confirm_header", at(350, 300)), "(none)");
  // A plain button is accepted: no distinctiveness test for the OK button.
  EXPECT_EQ(capture("confirm_ok", plain), "(none)");
  EXPECT_EQ(rig.loop_hint.value, "Captured: confirm_header, confirm_ok. Start with Cash selected.");
  striped.pop_back();  // the message closes
  scene.repaint();
  EXPECT_EQ(capture("confirm_ok", plain), kNoMessage);
}

TEST_F(RelistingEdgeTest, EachCaptureReadsOnlyTheScreenItNeeds) {
  rig.owner_store = [](const ScreenFrame&) {
    return OwnerStoreMatch{.button = {300, 360}, .sold = {300, 250}, .score = 1};
  };
  using Size = std::pair<std::int64_t, std::int64_t>;
  const auto reads = [&](const char* key, Point cursor) {
    world.clear_calls();
    EXPECT_EQ(capture(key, cursor), "(none)") << key;
    std::vector<Size> sizes;
    for (const sim::Call& call : world.calls("BitBlt"))
      sizes.emplace_back(call.args[3], call.args[4]);
    return sizes;
  };
  EXPECT_EQ(reads("item", at(30, 130)), (std::vector<Size>{{20, 20}}));
  EXPECT_EQ(reads("confirm_header", at(350, 300)), (std::vector<Size>{{111, 19}}));
  EXPECT_EQ(reads("confirm_ok", at(30, 500)), (std::vector<Size>{{111, 19}, {111, 19}}));
  EXPECT_EQ(reads("open", at(300, 300)), (std::vector<Size>{{111, 19}, {800, 600}}));
}

TEST_F(RelistingEdgeTest, TheReferenceIsTakenAtTheDialogsOwnScale) {
  striped.clear();
  sale = testing::SaleDialogDrawing{
      .origin = {200, 180}, .scale = 1.5, .quantity = "5", .price = "250"};
  scene.repaint();
  rig.loop_quantity.value = "5";
  rig.loop_price.value = "250 ";
  EXPECT_EQ(capture("sale", {3, 3}), "(none)");

  ScreenFrame frame = testing::game_frame(800, 600, DialogScene::kBackground);
  testing::paint_sale_dialog(frame, *sale);
  const Point quantity = testing::sale_dialog_point(sale->origin, 1.5, 176, 12);
  const Point price = testing::sale_dialog_point(sale->origin, 1.5, 176, 40);
  const Json& reference = rig.flows.state.loop_config.at("sale_reference");
  EXPECT_EQ(reference, (Json{{"quantity", "5"},
                             {"price", "250"},
                             {"quantity_mask", sale_field_mask(frame, quantity, 1.5)},
                             {"price_mask", sale_field_mask(frame, price, 1.5)}}));
  // At scale 1 the same fields would give other masks.
  EXPECT_NE(reference.at("price_mask"), sale_field_mask(frame, price, 1.0));

  sale->price.clear();
  scene.repaint();
  EXPECT_EQ(capture("sale", {3, 3}),
            "ValueError: Enter the desired quantity and price in TO SELL before capturing its "
            "reference.");
}

}  // namespace
}  // namespace varn::ui
