#include "recognition/pixel_classes.h"

#include <gtest/gtest.h>

namespace varn {
namespace {

struct ClassCase {
  Rgb colour;
  bool expected;
};

void expect_class(bool (*test)(Rgb), const char* name, std::initializer_list<ClassCase> cases) {
  for (const ClassCase& c : cases) {
    EXPECT_EQ(test(c.colour), c.expected)
        << name << "(" << c.colour.r << ", " << c.colour.g << ", " << c.colour.b << ")";
  }
}

TEST(PixelClasses, BlueBoundsAreInclusive) {
  expect_class(blue_pixel, "blue_pixel",
               {{{20, 85, 125}, true},
                {{19, 85, 125}, false},
                {{150, 170, 195}, true},
                {{150, 169, 195}, false},  // g - r is 19
                {{151, 200, 255}, false},  // r above 150
                {{20, 84, 125}, false},
                {{20, 85, 124}, false},
                {{80, 100, 124}, false},  // b below 125
                {{81, 101, 125}, false},  // b - r is 44
                {{80, 100, 125}, true}});
}

TEST(PixelClasses, WhiteIsBrightAndNearlyGrey) {
  expect_class(white_pixel, "white_pixel",
               {{{181, 181, 181}, true},
                {{180, 255, 255}, false},
                {{190, 254, 190}, true},     // spread 64
                {{190, 255, 190}, false},    // spread 65
                {{246, 246, 182}, true},     // spread 64
                {{255, 255, 190}, false}});  // spread 65
}

TEST(PixelClasses, OwnerLabelDifferencesAreSigned) {
  expect_class(owner_label_pixel, "owner_label_pixel",
               {{{186, 176, 111}, true},
                {{226, 176, 111}, false},  // r - g is 50
                {{186, 250, 111}, true},   // r - g is negative
                {{185, 176, 111}, false},
                {{186, 175, 111}, false},
                {{186, 176, 110}, false}});
}

TEST(PixelClasses, OrangeGreenChannelIsStrictOnBothSides) {
  expect_class(orange_pixel, "orange_pixel",
               {{{171, 76, 100}, true},
                {{171, 76, 101}, false},  // r is not above b + 70
                {{200, 75, 0}, false},
                {{200, 76, 0}, true},
                {{200, 189, 0}, true},
                {{200, 190, 0}, false},
                {{170, 100, 0}, false}});
}

TEST(PixelClasses, BlackIsInNoClass) {
  constexpr Rgb black{0, 0, 0};
  EXPECT_FALSE(blue_pixel(black));
  EXPECT_FALSE(white_pixel(black));
  EXPECT_FALSE(owner_label_pixel(black));
  EXPECT_FALSE(orange_pixel(black));
}

}  // namespace
}  // namespace varn
