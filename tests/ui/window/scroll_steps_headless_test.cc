#include "ui/window/scroll_steps.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "ui/window/window_geometry.h"

namespace varn::ui {
namespace {

TEST(WheelUnits, OneUnitPerEventAtLeastAndOnePerNotch) {
  struct Case {
    int delta;
    std::optional<int> units;
  };
  for (const Case& c : {Case{120, -1}, Case{-120, 1}, Case{360, -3}, Case{-240, 2}, Case{30, -1},
                        Case{-60, 1}, Case{239, -1}, Case{0, std::nullopt},
                        Case{INT_MIN, INT_MIN / -120}, Case{INT_MAX, -(INT_MAX / 120)}}) {
    SCOPED_TRACE(c.delta);
    EXPECT_EQ(wheel_units(c.delta), c.units);
  }
}

TEST(WheelUnits, X11WheelButtonsAreOneNotchEach) {
  EXPECT_EQ(wheel_button_delta(4), 120);
  EXPECT_EQ(wheel_button_delta(5), -120);
  EXPECT_EQ(wheel_button_delta(1), std::nullopt);
  EXPECT_EQ(wheel_units(*wheel_button_delta(4)), -1);
}

TEST(RevealUnits, SixteenPixelStepsRoundedUp) {
  struct Case {
    int top;
    int height;
    int canvas;
    int units;
  };
  for (const Case& c : {
           Case{-40, 30, 400, -3},  // (40 + 15) / 16
           Case{-1, 30, 400, -1}, Case{-16, 30, 400, -1}, Case{-17, 30, 400, -2},
           Case{371, 30, 400, 1},                       // bottom one pixel below
           Case{370, 30, 400, 0},                       // bottom exactly at the edge: in view
           Case{0, 30, 400, 0}, Case{500, 30, 400, 9},  // (530 - 400 + 15) / 16
           Case{10, 600, 400, 14},  // taller than the view: its bottom is what lies below
       }) {
    SCOPED_TRACE(testing::Message() << c.top << " " << c.height);
    EXPECT_EQ(reveal_units(c.top, c.height, c.canvas), c.units);
  }
}

TEST(SidebarWidth, WidestNeedWithAFloorPlusMargins) {
  EXPECT_EQ(sidebar_shell_width(std::vector<int>{60, 40}), 98);  // 76 + 22
  EXPECT_EQ(sidebar_shell_width(std::vector<int>{}), 98);
  EXPECT_EQ(nav_button_need(60, 100), 124);
  EXPECT_EQ(nav_button_need(130, 100), 130);
  EXPECT_EQ(sidebar_shell_width(std::vector<int>{nav_button_need(60, 100), 90}), 146);
}

TEST(WindowGeometry, HeightFollowsTheScreenWithinBounds) {
  struct Case {
    int screen;
    const char* geometry;
  };
  for (const Case& c : {Case{1080, "980x820"}, Case{900, "980x800"}, Case{740, "980x640"},
                        Case{720, "980x640"}, Case{2160, "980x820"}, Case{0, "980x640"}}) {
    SCOPED_TRACE(c.screen);
    EXPECT_EQ(window_geometry(c.screen), c.geometry);
  }
  EXPECT_EQ(window_title("1.19.22"), "Varnlo 1.19.22 - Free Market assistant");
}

}  // namespace
}  // namespace varn::ui
