#include "automations/relist_readback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automations/sale_dialog.h"
#include "automations/sale_mask.h"
#include "desktop/patch_grid.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"
#include "support/automations/sale_dialog_painter.h"

namespace varn {
namespace {

using testing::Caret;
using testing::SaleDialogDrawing;

class ReadbackTest : public ::testing::Test {
 public:
  // TO SELL showing `quantity` and `price`, and where the recogniser finds it.
  static ScreenFrame dialog(const std::string& quantity, const std::string& price,
                            Caret caret = Caret::kNone, double scale = 1) {
    ScreenFrame frame = testing::game_frame(800, 600);
    SaleDialogDrawing drawing;
    drawing.origin = {120, 140};
    drawing.scale = scale;
    drawing.quantity = quantity;
    drawing.price = price;
    drawing.caret = caret;
    testing::paint_sale_dialog(frame, drawing);
    return frame;
  }

  static double scale_of(const SalePoints& p) { return (p.price.y - p.quantity.y) / 28.0; }

  // Settings whose reference was taken from `frame`.
  static Json config_from(const ScreenFrame& frame) {
    const SalePoints p = detect_sale_dialog(frame);
    return Json{{"sale_reference",
                 {{"quantity", "5"},
                  {"price", "250"},
                  {"quantity_mask", sale_field_mask(frame, p.quantity, scale_of(p))},
                  {"price_mask", sale_field_mask(frame, p.price, scale_of(p))}}}};
  }

  static bool readback(const Json& config, const ScreenFrame& live) {
    const SalePoints p = detect_sale_dialog(live);
    return sale_readback_matches(config, live, p, scale_of(p));
  }
};

TEST_F(ReadbackTest, BothFieldsMustShowTheReferenceAmounts) {
  const Json config = config_from(dialog("5", "250"));
  EXPECT_TRUE(readback(config, dialog("5", "250")));
  EXPECT_FALSE(readback(config, dialog("15", "250")));  // quantity wrong
  EXPECT_FALSE(readback(config, dialog("5", "2500")));  // price wrong
  EXPECT_FALSE(readback(config, dialog("5", "")));
}

TEST_F(ReadbackTest, ABlinkingCaretIsTolerated) {
  const Json config = config_from(dialog("5", "250", Caret::kPrice));
  EXPECT_TRUE(readback(config, dialog("5", "250", Caret::kNone)));
  EXPECT_TRUE(readback(config, dialog("5", "250", Caret::kQuantity)));
  EXPECT_TRUE(readback(config, dialog("5", "250", Caret::kPrice)));
}

TEST_F(ReadbackTest, WorksAtTheDialogsScale) {
  const Json config = config_from(dialog("5", "250", Caret::kNone, 1.5));
  EXPECT_TRUE(readback(config, dialog("5", "250", Caret::kPrice, 1.5)));
  EXPECT_FALSE(readback(config, dialog("6", "250", Caret::kNone, 1.5)));
}

TEST_F(ReadbackTest, SettingsWithoutAReferenceMatchNothing) {
  const ScreenFrame live = dialog("5", "250");
  Json config = config_from(live);
  config["sale_reference"] = nullptr;
  EXPECT_FALSE(readback(config, live));
  EXPECT_FALSE(readback(Json::array(), live));
}

class RemainingControlsTest : public ::testing::Test {
 public:
  RemainingControlsTest() : frame(reference::blank_frame(800, 600, {24, 28, 36})) {
    const reference::OwnerStoreLayout l =
        reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, {40, 60}, frame);
    close = {l.button.left + l.button.width / 2, l.button.top + l.button.height / 2};
    sold = {l.sold.left + l.sold.width / 2, l.sold.top + l.sold.height / 2};
    samples = {{close, patch_sample(frame, close)}, {sold, patch_sample(frame, sold)}};
  }

  // Repaints one of the two controls as the plain scene.
  void erase(Point p) { reference::fill(frame, {p.x - 60, p.y - 10, 121, 21}, {24, 28, 36}); }

  ScreenFrame frame;
  Point close, sold;
  std::vector<WatchSample> samples;
};

TEST_F(RemainingControlsTest, EitherControlStillShowingCounts) {
  EXPECT_TRUE(owner_controls_remain(samples, frame));
  erase(close);
  EXPECT_TRUE(owner_controls_remain(samples, frame));  // only Sold Items is left
  erase(sold);
  EXPECT_FALSE(owner_controls_remain(samples, frame));
  EXPECT_FALSE(owner_controls_remain({}, frame));
}

TEST_F(RemainingControlsTest, ReadsTheFrameAtTheSamplesOwnFramePoints) {
  // The same store 30 pixels lower: the remembered points no longer show it.
  ScreenFrame moved = reference::blank_frame(800, 600, {24, 28, 36});
  reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, {40, 90}, moved);
  EXPECT_FALSE(owner_controls_remain(samples, moved));
  // Positions outside the frame read black.
  const std::vector<WatchSample> outside = {{{-100, -100}, PatchSample(48, Rgb{0, 0, 0})}};
  EXPECT_TRUE(owner_controls_remain(outside, frame));
}

}  // namespace
}  // namespace varn
