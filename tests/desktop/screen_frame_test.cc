#include "desktop/screen_frame.h"

#include <gtest/gtest.h>

#include "desktop/patch_grid.h"

namespace varn {
namespace {

// A frame whose pixel (x, y) holds b = x, g = y, r = x + y and a junk fourth byte.
ScreenFrame coordinate_frame(int width, int height) {
  ScreenFrame f{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &f.bgra[(std::size_t(y) * width + x) * 4];
      p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x + y), p[3] = 0xA5;
    }
  }
  return f;
}

TEST(ScreenFramePixel, ReadsBlueGreenRedAndIgnoresTheFourthByte) {
  ScreenFrame f{2, 1, {10, 20, 30, 255, 1, 2, 3, 4}};
  EXPECT_EQ(f.pixel(0, 0), (Rgb{30, 20, 10}));
  EXPECT_EQ(f.pixel(1, 0), (Rgb{3, 2, 1}));
}

TEST(ScreenFramePixel, IsBlackOutsideAndExactAtTheLastPixel) {
  const ScreenFrame f = coordinate_frame(7, 5);
  for (auto [x, y] : {std::pair{-1, 0}, {7, 0}, {0, -1}, {0, 5}, {-1, -1}, {7, 5}}) {
    EXPECT_EQ(f.pixel(x, y), (Rgb{0, 0, 0})) << x << "," << y;
  }
  EXPECT_EQ(f.pixel(6, 4), (Rgb{10, 4, 6}));
}

TEST(PatchSample, CutsTheGridRowByRowAroundTheCentre) {
  const ScreenFrame f = coordinate_frame(kPatchWidth, kPatchHeight);
  const PatchSample s = patch_sample(f, {kPatchHalfWidth, kPatchHalfHeight});
  ASSERT_EQ(s.size(), 48u);
  for (int i = 0; i < 48; ++i) {
    const int dx = 10 * (i % 12), dy = 6 * (i / 12);
    EXPECT_EQ(s[i], f.pixel(dx, dy)) << i;
  }
  EXPECT_EQ(s[0], f.pixel(0, 0));
  EXPECT_EQ(s[11], f.pixel(110, 0));
  EXPECT_EQ(s[12], f.pixel(0, 6));
  EXPECT_EQ(s[47], f.pixel(110, 18));
}

TEST(PatchSample, ReadsBlackWhereTheGridLeavesTheFrame) {
  const ScreenFrame f = coordinate_frame(60, 10);
  const PatchSample s = patch_sample(f, {0, 0});
  EXPECT_EQ(s[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(s[18], (Rgb{0, 0, 0}));  // row 1, column 6: (5, -3)
  EXPECT_EQ(s[30], f.pixel(5, 3));   // row 2, column 6: (5, 3)
  EXPECT_NE(s[30], (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace varn
