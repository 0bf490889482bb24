#include "reference/reference_renderer.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "recognition/dialog_panels.h"
#include "recognition/owner_store.h"
#include "recognition/pixel_classes.h"
#include "reference/frame_paint.h"

namespace varn::reference {
namespace {

TEST(ReferenceRenderer, ColoursSitOnTheirSideOfEveryClass) {
  struct Case {
    Rgb colour;
    bool blue, white, label, orange;
  };
  const Case cases[] = {
      {kPanelBlue, true, false, false, false},    {kTextWhite, false, true, true, false},
      {kButtonOrange, false, false, false, true}, {kLabelCream, false, false, true, false},
      {kTitleNavy, false, false, false, false},   {kFooterGrey, false, false, false, false},
      {kFieldEdge, false, false, false, false},   {kCancelGrey, false, false, false, false},
      {kStoreBrown, false, false, false, false},  {kStoreShade, false, false, false, false},
      {kCoinGreen, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blue_pixel(c.colour), c.blue) << c.colour.r;
    EXPECT_EQ(white_pixel(c.colour), c.white) << c.colour.r;
    EXPECT_EQ(owner_label_pixel(c.colour), c.label) << c.colour.r;
    EXPECT_EQ(orange_pixel(c.colour), c.orange) << c.colour.r;
  }
}

// `f` moved right by dx and down by dy, the uncovered pixels black.
ScreenFrame shifted(const ScreenFrame& f, int dx, int dy) {
  ScreenFrame out = blank_frame(f.width, f.height);
  for (int y = 0; y + dy < f.height; ++y) {
    std::copy_n(f.bgra.begin() + static_cast<std::ptrdiff_t>(y) * f.width * 4, (f.width - dx) * 4,
                out.bgra.begin() + (static_cast<std::ptrdiff_t>(y + dy) * f.width + dx) * 4);
  }
  return out;
}

TEST(ReferenceRenderer, DialogsAreFoundByThePanelScanAtEveryScaleAndGridPhase) {
  for (ShopDialog kind :
       {ShopDialog::kName, ShopDialog::kRetry, ShopDialog::kClose, ShopDialog::kCloseVariant}) {
    for (double scale : {0.8, 1.0, 1.25}) {
      ScreenFrame base = blank_frame(720, 340);
      const PanelBox panel = render_shop_dialog(kind, scale, {40, 24}, base).panel;
      // Every position modulo the scan's 8-pixel grid across, and a few down.
      for (int dx = 0; dx < 8; ++dx) {
        for (int dy : {0, 3, 5}) {
          const PanelBox moved{panel.left + dx, panel.top + dy, panel.width, panel.height};
          EXPECT_EQ(dialog_panels(shifted(base, dx, dy)), (std::vector<PanelBox>{moved}))
              << int(kind) << " at " << scale << " phase " << dx << "," << dy;
        }
      }
    }
  }
}

TEST(ReferenceRenderer, ReferenceScaleLayoutIsTheTablesGeometry) {
  const ShopDialogLayout name = shop_dialog_layout(ShopDialog::kName, 1.0, {100, 50});
  EXPECT_EQ(name.panel, (PanelBox{100, 50, 518, 140}));
  EXPECT_EQ(name.header, (PanelBox{122, 81, 407, 23}));
  EXPECT_EQ(name.ok, (Point{468, 233}));
  EXPECT_EQ(name.field, (Point{357, 141}));
  const ShopDialogLayout close = shop_dialog_layout(ShopDialog::kClose, 1.0, {0, 0});
  EXPECT_EQ(close.panel, (PanelBox{0, 0, 323, 90}));
  EXPECT_FALSE(close.field);
  // Scaled boxes keep their rounded edges: 518 x 0.8 = 414.4.
  EXPECT_EQ(shop_dialog_layout(ShopDialog::kRetry, 0.8, {10, 10}).panel,
            (PanelBox{10, 10, 414, 64}));
}

TEST(ReferenceRenderer, StoreButtonIsTheOnlyCandidateAndHasItsGreenMark) {
  for (OwnerStore style : {OwnerStore::kFirst, OwnerStore::kTextVariant, OwnerStore::kReopened}) {
    for (double scale : {1.0, 1.25}) {
      ScreenFrame f = blank_frame(800, 500);
      const OwnerStoreLayout l = render_owner_store(style, scale, {200, 100}, f);
      EXPECT_EQ(owner_store_candidates(f), (std::vector<PanelBox>{l.button})) << int(style);
      const Rgb g = f.pixel(l.green.x, l.green.y);
      EXPECT_TRUE(g.g > g.r + 10 && g.g > g.b + 65) << int(style) << " at " << scale;
    }
  }
  const OwnerStoreLayout first = owner_store_layout(OwnerStore::kFirst, 1.0, {0, 0});
  EXPECT_EQ(first.button.width, 98);
  EXPECT_EQ(first.sold, (PanelBox{first.button.left + 15, first.button.top - 63, 69, 10}));
}

}  // namespace
}  // namespace varn::reference
