#include "desktop/screen_frame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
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

// Width, height and bytes are all needed: a frame with its sides and no bytes (or none at all)
// does not compile, so pixel() never has a buffer shorter than its sides promise.
static_assert(std::is_constructible_v<ScreenFrame, int, int, std::vector<std::uint8_t>>);
static_assert(!std::is_constructible_v<ScreenFrame, int, int>);
static_assert(!std::is_constructible_v<ScreenFrame, int>);
static_assert(!std::is_default_constructible_v<ScreenFrame>);

TEST(ScreenFrameBytes, RefusesACountOtherThanFourBytesAPixel) {
  struct Case {
    int width, height;
    std::size_t bytes;
  };
  for (const Case& c : {Case{2, 1, 0}, Case{2, 1, 7}, Case{2, 1, 9}, Case{2, 1, 16}, Case{1, 2, 4},
                        Case{0, 3, 4}, Case{-1, 0, 0}, Case{-2, -1, 8}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                 std::to_string(c.bytes));
    EXPECT_THROW(ScreenFrame(c.width, c.height, std::vector<std::uint8_t>(c.bytes)), ValueError);
  }
  for (const Case& c : {Case{0, 0, 0}, Case{0, 5, 0}, Case{3, 2, 24}, Case{1, 1, 4}}) {
    const ScreenFrame f{c.width, c.height, std::vector<std::uint8_t>(c.bytes)};
    EXPECT_EQ(f.bgra.size(), c.bytes);
  }
  try {
    ScreenFrame(2, 1, {});
    ADD_FAILURE() << "a 2 by 1 frame without bytes was made";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "A screen frame of 2 by 1 pixels cannot hold 0 bytes.");
  }
}

TEST(ScreenFrameBytes, AMovedFromFrameIsTheEmptyFrame) {
  const ScreenFrame empty{0, 0, {}};
  ScreenFrame source{2, 1, {10, 20, 30, 255, 1, 2, 3, 4}};
  const ScreenFrame taken{std::move(source)};
  EXPECT_EQ(taken.pixel(1, 0), (Rgb{3, 2, 1}));
  EXPECT_EQ(source, empty);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(source.pixel(1, 0), (Rgb{0, 0, 0}));

  ScreenFrame again{taken};
  ScreenFrame target{1, 1, {0, 0, 0, 0}};
  target = std::move(again);
  EXPECT_EQ(target, taken);
  EXPECT_EQ(again, empty);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(again.pixel(0, 0), (Rgb{0, 0, 0}));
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
