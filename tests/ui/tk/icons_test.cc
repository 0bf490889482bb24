// The sidebar icons and the check-box indicators: their pixels, and the photos Tk shows.
#include "ui/tk/icons.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "ui/tk/look.h"
#include "ui/tk/widget.h"

namespace varn::tk {
namespace {

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba opaque(std::string_view hex) {
  const Rgb c = hex_rgb(hex);
  return Rgba{std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255};
}

TEST(SegmentSamples, RoundHalvesToEven) {
  // Pacing's first segment: 6 steps, y = 2 + 3 * step / 6.
  std::vector<int> ys;
  for (const Point p : segment_samples({12, 2}, {18, 5})) ys.push_back(p.y);
  EXPECT_EQ(ys, (std::vector<int>{2, 2, 3, 4, 4, 4, 5}));
  // Clicker's roof: step 4 of 8 is (16, 6.5), drawn at y 6.
  EXPECT_EQ(segment_samples({12, 3}, {20, 10})[4], (Point{16, 6}));
  // Ends that coincide still give one step, both ends.
  EXPECT_EQ(segment_samples({4, 4}, {4, 4}), (std::vector<Point>{{4, 4}, {4, 4}}));
}

TEST(NavigationIcon, PaintsTheStatedNumberOfPixels) {
  const std::vector<std::pair<std::string, int>> counts = {
      {"Clicker", 156}, {"Store name", 182}, {"Retry popup", 127},
      {"Pacing", 156},  {"Shortcuts", 176},  {"Updates", 158}};
  ASSERT_EQ(counts.size(), kNavigationIconTitles.size());
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(kNavigationIconTitles[i], counts[i].first);
    const RgbaImage icon = navigation_icon_pixels(counts[i].first);
    EXPECT_EQ(icon.width(), 24);
    EXPECT_EQ(icon.height(), 24);
    EXPECT_EQ(icon.painted(), counts[i].second) << counts[i].first;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const Rgba p = icon.at(x, y);
        if (p.a) {
          EXPECT_EQ(p, opaque("#9a4014")) << counts[i].first << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(NavigationIcon, TwoPointKeysPaintThreeByTwoBlocks) {
  const RgbaImage icon = navigation_icon_pixels("Shortcuts");
  for (const int left : {6, 11, 16}) {
    for (int y = 8; y <= 11; ++y) {
      for (int x = left - 1; x <= left + 3; ++x) {
        const bool inside = x >= left && x <= left + 2 && y >= 9 && y <= 10;
        EXPECT_EQ(icon.at(x, y).a != 0, inside) << "key at " << left << ": " << x << "," << y;
      }
    }
  }
}

TEST(NavigationIcon, RefusesTitlesOutsideTheTable) {
  for (const char* title : {"Home", "clicker", "Store", "Retry", ""}) {
    try {
      navigation_icon_pixels(title);
      ADD_FAILURE() << title;
    } catch (const std::out_of_range& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("\"" + std::string(title) + "\"")) << title;
    }
  }
}

// What the check-box tests expect of the four indicators at the probe points.
struct IndicatorCase {
  const char* name;
  bool selected, disabled;
  const char* border;
  const char* fill;
};
const IndicatorCase kIndicators[] = {
    {"off", false, false, "#6b4c2f", "#ffffff"},
    {"on", true, false, "#6b4c2f", "#b64b13"},
    {"disabled_off", false, true, "#b0a087", "#ffffff"},
    {"disabled_on", true, true, "#b0a087", "#c0ac87"},
};

TEST(CheckboxIndicator, ProbesOfAllFourImages) {
  for (const IndicatorCase& c : kIndicators) {
    SCOPED_TRACE(c.name);
    const RgbaImage image = checkbox_indicator_pixels(c.selected, c.disabled);
    ASSERT_EQ(image.width(), 26);
    ASSERT_EQ(image.height(), 26);
    const Rgba border = opaque(c.border), fill = opaque(c.fill);
    const Rgba tick = c.selected ? opaque("#ffffff") : fill;
    EXPECT_EQ(image.at(0, 0), kClear);
    EXPECT_EQ(image.at(1, 1), border);
    EXPECT_EQ(image.at(2, 2), border);
    EXPECT_EQ(image.at(24, 24), border);
    EXPECT_EQ(image.at(3, 3), fill);
    EXPECT_EQ(image.at(5, 11), tick);  // corner of the first tick square
    EXPECT_EQ(image.at(21, 6), tick);  // corner of the last
    EXPECT_EQ(image.at(4, 11), fill);
    EXPECT_EQ(image.at(22, 22), fill);
    EXPECT_EQ(image.at(25, 25), kClear);
    for (int i = 0; i < 26; ++i) {
      EXPECT_EQ(image.at(i, 0), kClear);
      EXPECT_EQ(image.at(0, i), kClear);
      EXPECT_EQ(image.at(i, 25), kClear);
      EXPECT_EQ(image.at(25, i), kClear);
    }
  }
  // The tick of the two selected images: squares centred on every sample of both segments.
  const RgbaImage on = checkbox_indicator_pixels(true);
  int white = 0;
  for (int y = 0; y < 26; ++y) {
    for (int x = 0; x < 26; ++x) white += on.at(x, y) == opaque("#ffffff");
  }
  EXPECT_EQ(white, 81);
  EXPECT_EQ(on.at(10, 17), opaque("#ffffff"));
  EXPECT_EQ(on.at(10, 19), opaque("#b64b13"));
}

class IconPhotoTest : public test::TkTest {};

TEST_F(IconPhotoTest, PhotosHoldTheDrawnPixelsAndTkShowsThemExactly) {
  configure_window_look(tk);
  const Widget bar = tk.root().child("ttk::frame", {{"-padding", 8}});
  tk.call({"pack", bar});
  std::vector<Photo> icons;
  std::vector<Widget> plain;
  for (const std::string_view title : kNavigationIconTitles) {
    Photo& icon = icons.emplace_back(navigation_icon(tk, title));
    EXPECT_EQ(icon.read(), navigation_icon_pixels(title)) << title;
    // A classic label with no border or padding draws the photo at its top-left.
    plain.push_back(bar.child("label", {{"-image", icon},
                                        {"-borderwidth", 0},
                                        {"-highlightthickness", 0},
                                        {"-padx", 0},
                                        {"-pady", 0},
                                        {"-background", "#ffffff"}}));
    tk.call(
        {"grid", plain.back(), "-row", 0, "-column", plain.size() - 1, "-padx", 12, "-pady", 6});
    // As the sidebar shows them: icon above its label.
    const Widget nav = bar.child(
        "ttk::button",
        {{"-style", "Nav.TButton"}, {"-image", icon}, {"-compound", "top"}, {"-text", title}});
    tk.call({"grid", nav, "-row", 1, "-column", plain.size() - 1, "-padx", 2});
  }
  test::show(tk, tk.root());
  const RgbaImage shot = test::screenshot(tk, tk.root());
  test::write_png(shot, "navigation_icons");
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const RgbaImage shown = test::crop_to(shot, tk, tk.root(), plain[i]);
    EXPECT_EQ(shown,
              test::over(navigation_icon_pixels(kNavigationIconTitles[i]), hex_rgb("#ffffff")))
        << kNavigationIconTitles[i];
    test::write_png(test::enlarged(shown, 8),
                    "navigation_icon_" + std::to_string(i + 1) + "_enlarged");
  }
}

TEST_F(IconPhotoTest, UnknownTitleLeavesNoImage) {
  const std::vector<std::string> before = tk.call({"image", "names"}).texts();
  EXPECT_THROW(navigation_icon(tk, "Home"), std::out_of_range);
  EXPECT_EQ(tk.call({"image", "names"}).texts(), before);
}

}  // namespace
}  // namespace varn::tk
