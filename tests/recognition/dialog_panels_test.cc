#include "recognition/dialog_panels.h"

#include <gtest/gtest.h>

#include "reference/frame_paint.h"

namespace varn {
namespace {

using reference::blank_frame;
using reference::fill;

constexpr Rgb kBlue{40, 110, 190};
constexpr Rgb kGrey{90, 90, 90};

TEST(DialogPanels, NoBlueMeansNoPanel) {
  EXPECT_TRUE(dialog_panels(blank_frame(640, 480, {200, 200, 200})).empty());
  EXPECT_TRUE(dialog_panels(blank_frame(1, 1)).empty());
}

TEST(DialogPanels, SolidRectangleIsReportedOnceWithItsTrueEdges) {
  ScreenFrame f = blank_frame(640, 480);
  fill(f, {100, 50, 300, 100}, kBlue);
  EXPECT_EQ(dialog_panels(f), (std::vector<PanelBox>{{100, 50, 300, 100}}));
}

TEST(DialogPanels, SampledRunLengthDecides) {
  // Columns 0..239 give samples 0..232 (last - start = 232); one more column gives 240.
  struct Case {
    int band_width;
    std::vector<PanelBox> panels;
  };
  for (const Case& c : {Case{240, {}}, Case{241, {{0, 20, 241, 100}}}}) {
    ScreenFrame f = blank_frame(640, 200);
    fill(f, {0, 20, c.band_width, 100}, kBlue);
    EXPECT_EQ(dialog_panels(f), c.panels) << c.band_width;
  }
}

TEST(DialogPanels, FourMissedSamplesAreBridgedAndAFifthClosesTheRun) {
  // A grey gap through the whole panel; it also covers the interior probe point (149, 28), so a
  // bridged run keeps the edges it measured.
  struct Case {
    int gap_width;  // from column 145: 4 samples (152..176) or 5 (152..184)
    std::vector<PanelBox> panels;
  };
  for (const Case& c : {Case{32, {{0, 16, 300, 100}}}, Case{40, {}}}) {
    ScreenFrame f = blank_frame(640, 200);
    fill(f, {0, 16, 300, 100}, kBlue);
    fill(f, {145, 16, c.gap_width, 100}, kGrey);
    EXPECT_EQ(dialog_panels(f), c.panels) << c.gap_width;
  }
}

TEST(DialogPanels, PanelTouchingTheRightEdgeIsClosedByTheColumnsPastIt) {
  ScreenFrame f = blank_frame(500, 200);
  fill(f, {200, 40, 300, 80}, kBlue);
  EXPECT_EQ(dialog_panels(f), (std::vector<PanelBox>{{200, 40, 300, 80}}));
}

TEST(DialogPanels, VerticalExtentBounds) {
  struct Case {
    int height;  // bottom - top + 1
    bool found;
  };
  for (const Case c : {Case{40, false}, Case{41, true}, Case{301, true}, Case{302, false}}) {
    ScreenFrame f = blank_frame(640, 400);
    fill(f, {100, 20, 300, c.height}, kBlue);
    EXPECT_EQ(dialog_panels(f).size(), c.found ? 1u : 0u) << c.height;
  }
}

TEST(DialogPanels, LaterMeasurementsWithin15PixelsOnBothAxesAreDropped) {
  // The rectangle (100, 40, 300, 100) is first measured from scan row 40; a grey pixel at
  // (257, 52) ends that measurement's second walk, so its box is 157 wide. From scan row 88 on,
  // grey pixels at columns 104, 112 and 100 + cut - 1 make the rows start a run at 120 and walk
  // left only to 100 + cut. Their interior probe (257, top + 12) is grey, so they keep their own
  // edges; a notch in their probe column (left + 15) moves their top to notch + 1.
  struct Case {
    int cut;
    int notch;  // row of the notch, or 0
    std::vector<PanelBox> panels;
  };
  const Case cases[] = {
      {15, 0, {{100, 40, 157, 100}}},                       // 15 and 0 apart: dropped
      {16, 0, {{100, 40, 157, 48}, {116, 40, 284, 100}}},   // 16 apart: kept
      {15, 54, {{100, 40, 157, 100}}},                      // 15 and 15 apart: dropped
      {15, 55, {{100, 40, 157, 100}, {115, 56, 285, 84}}},  // 15 and 16 apart: kept
  };
  for (const Case& c : cases) {
    ScreenFrame f = blank_frame(640, 300);
    fill(f, {100, 40, 300, 100}, kBlue);
    fill(f, {257, 52, 1, 1}, kGrey);
    for (int y = 88; y < 140; y += 8) {
      for (int x : {104, 112, 100 + c.cut - 1}) fill(f, {x, y, 1, 1}, kGrey);
    }
    if (c.notch) {
      fill(f, {100 + c.cut + 15, c.notch, 1, 1}, kGrey);
      fill(f, {257, c.notch + 13, 1, 1}, kGrey);
    }
    EXPECT_EQ(dialog_panels(f), c.panels) << c.cut << " " << c.notch;
  }
}

TEST(DialogPanels, InteriorProbeRemeasuresFromInsideUnlessItIsNotBlue) {
  // A white bar at columns 492..497 on every row but 52 hides each scan row's last sample, so the
  // rows walk right only to 491. The interior probe (295, 52) is blue and measures the full width
  // again on its row, unless it is grey.
  struct Case {
    bool probe_blue;
    PanelBox box;
  };
  for (const Case& c : {Case{true, {100, 40, 400, 120}}, Case{false, {100, 40, 392, 120}}}) {
    ScreenFrame f = blank_frame(800, 300);
    fill(f, {100, 40, 400, 120}, kBlue);
    fill(f, {492, 40, 6, 12}, {250, 250, 250});
    fill(f, {492, 53, 6, 107}, {250, 250, 250});
    if (!c.probe_blue) fill(f, {295, 52, 1, 1}, kGrey);
    EXPECT_EQ(dialog_panels(f), (std::vector<PanelBox>{c.box})) << c.probe_blue;
  }
}

TEST(DialogPanels, PanelsComeInScanOrder) {
  ScreenFrame f = blank_frame(1400, 600);
  fill(f, {700, 300, 300, 100}, kBlue);
  fill(f, {100, 300, 300, 100}, kBlue);
  fill(f, {500, 40, 300, 100}, kBlue);
  EXPECT_EQ(
      dialog_panels(f),
      (std::vector<PanelBox>{{500, 40, 300, 100}, {100, 300, 300, 100}, {700, 300, 300, 100}}));
}

}  // namespace
}  // namespace varn
