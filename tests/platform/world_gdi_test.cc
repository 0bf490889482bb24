// The composited screen and GDI of the simulated desktop, through the gdi32 binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/world.h"

namespace varn::sim {
namespace {

using win32::HBITMAP;
using win32::HDC;
using win32::HGDIOBJ;
using win32::HWND;

constexpr Rgb kBackground{10, 20, 30};
constexpr Rgb kGame{200, 100, 50};
constexpr Rgb kField{255, 255, 255};

class WorldGdi : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_screen({0, 0, 640, 480});
    world.set_background(kBackground);
    game = world.create_window({.pid = 100, .rect = {100, 100, 300, 200}, .fill = kGame});
    // A child reaching past its parent's right edge is clipped to the parent.
    world.create_window({.pid = 100, .rect = {250, 120, 400, 140}, .fill = kField, .parent = game});
  }

  // Reads a screen rectangle the way a one-shot capture does: compatible bitmap, BitBlt,
  // deselect, GetDIBits top-down, release everything.
  std::vector<std::uint8_t> capture(int left, int top, int width, int height) {
    const HDC screen = user32.GetDC(HWND{});
    const HDC memory = gdi.CreateCompatibleDC(screen);
    const HBITMAP bitmap = gdi.CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = gdi.SelectObject(memory, bitmap);
    EXPECT_EQ(gdi.BitBlt(memory, 0, 0, width, height, screen, left, top, win32::SRCCOPY), 1);
    gdi.SelectObject(memory, previous);
    win32::BitmapHeader header = win32::make_bitmap_header(width, -height);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    EXPECT_EQ(gdi.GetDIBits(memory, bitmap, 0, height, out.data(), &header, 0), height);
    gdi.DeleteObject(bitmap);
    gdi.DeleteDC(memory);
    user32.ReleaseDC(HWND{}, screen);
    return out;
  }

  static Rgb at(const std::vector<std::uint8_t>& bgra, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bgra[i + 2], bgra[i + 1], bgra[i]};
  }

  World world;
  win32::User32& user32 = world.user32();
  win32::Gdi32& gdi = world.gdi32();
  HWND game;
};

TEST_F(WorldGdi, CaptureCompositesWindowsOverTheBackgroundAndBlackOffScreen) {
  // 20 x 10 straddling the screen's left edge, then the game and its child.
  const auto edge = capture(-10, 0, 20, 10);
  EXPECT_EQ(at(edge, 20, 9, 5), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(edge, 20, 10, 5), kBackground);

  // Far off the screen, at the edge of the coordinate range: black.
  const auto far = capture(INT32_MAX - 5, INT32_MIN, 20, 2);
  EXPECT_EQ(at(far, 20, 19, 1), (Rgb{0, 0, 0}));

  const auto bytes = capture(90, 110, 320, 40);
  struct Case {
    int x, y;  // screen point
    Rgb colour;
  } cases[] = {
      {99, 115, kBackground}, {100, 115, kGame},  {299, 115, kGame},       {300, 115, kBackground},
      {260, 125, kField},     {299, 139, kField}, {300, 125, kBackground},  // child clipped
      {260, 140, kGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(at(bytes, 320, c.x - 90, c.y - 110), c.colour);
  }
  EXPECT_EQ(world.live_dcs(), 0u);
  EXPECT_EQ(world.live_objects(), 0u);
  EXPECT_TRUE(world.misuses().empty());
}

TEST_F(WorldGdi, FourthByteIsJunk) {
  const auto bytes = capture(100, 100, 64, 4);
  std::vector<bool> seen(256, false);
  int distinct = 0;
  for (std::size_t i = 3; i < bytes.size(); i += 4) {
    if (!seen[bytes[i]]) ++distinct, seen[bytes[i]] = true;
  }
  EXPECT_GT(distinct, 16) << "code that reads the fourth byte must not get a constant";
}

TEST_F(WorldGdi, PainterRunsWhenStaleAndMinimisedWindowsAreNotDrawn) {
  int paints = 0;
  Rgb colour{1, 2, 3};
  world.set_painter(game, [&](Surface& s) {
    ++paints;
    EXPECT_EQ(s.width, 200);
    EXPECT_EQ(s.height, 100);
    s.fill(colour);
  });
  EXPECT_EQ(at(capture(150, 180, 1, 1), 1, 0, 0), colour);
  capture(150, 180, 1, 1);
  EXPECT_EQ(paints, 1) << "the content is kept until it is invalidated";
  colour = {4, 5, 6};
  world.invalidate(game);
  EXPECT_EQ(at(capture(150, 180, 1, 1), 1, 0, 0), colour);
  EXPECT_EQ(paints, 2);

  world.set_placement(game, Placement::kMinimized);
  EXPECT_EQ(at(capture(150, 180, 1, 1), 1, 0, 0), kBackground);
}

TEST_F(WorldGdi, DibSectionWritesShowOnlyAfterGdiFlush) {
  for (const int height : {-4, 4}) {  // top-down and bottom-up sections
    SCOPED_TRACE(height);
    const HDC screen = user32.GetDC(HWND{});
    const HDC memory = gdi.CreateCompatibleDC(screen);
    const win32::BitmapHeader header = win32::make_bitmap_header(8, height);
    void* bits = nullptr;
    const HBITMAP section = gdi.CreateDIBSection(screen, &header, 0, &bits, {}, 0);
    ASSERT_TRUE(section);
    ASSERT_NE(bits, nullptr);
    const HGDIOBJ old = gdi.SelectObject(memory, section);
    ASSERT_TRUE(old);

    // Screen rows 118 to 121 from x 296: the game's colour left of x 300 on the first two rows,
    // the child's on the last two, the background from x 300 on.
    ASSERT_EQ(gdi.BitBlt(memory, 0, 0, 8, 4, screen, 296, 118, win32::SRCCOPY), 1);
    const auto* px = static_cast<const std::uint8_t*>(bits);
    EXPECT_EQ(std::count(px, px + 8 * 4 * 4, 0), 8 * 4 * 4) << "nothing before the flush";
    ASSERT_EQ(gdi.GdiFlush(), 1);

    // The memory row of the top screen row is the first for top-down, the last for bottom-up.
    const int top_row = height < 0 ? 0 : 3;
    const int bottom_row = 3 - top_row;
    auto pixel = [&](int row, int x) {
      const std::uint8_t* p = px + (row * 8 + x) * 4;
      return Rgb{p[2], p[1], p[0]};
    };
    EXPECT_EQ(pixel(top_row, 0), kGame);
    EXPECT_EQ(pixel(bottom_row, 0), kField);
    EXPECT_EQ(pixel(top_row, 7), kBackground);

    gdi.SelectObject(memory, old);
    EXPECT_EQ(gdi.DeleteObject(section), 1);
    EXPECT_EQ(gdi.DeleteDC(memory), 1);
    EXPECT_EQ(user32.ReleaseDC(HWND{}, screen), 1);
  }
  EXPECT_EQ(world.live_dcs(), 0u);
  EXPECT_EQ(world.live_objects(), 0u);
  EXPECT_TRUE(world.misuses().empty());
}

TEST_F(WorldGdi, GetDIBitsRowOrderAndStartLine) {
  // Four rows, each a different colour, captured into a compatible bitmap.
  world.set_painter(game, [](Surface& s) {
    for (int y = 0; y < 4; ++y) s.fill_rect(0, y, s.width, 1, {y * 10, 0, 0});
  });
  const HDC screen = user32.GetDC(HWND{});
  const HDC memory = gdi.CreateCompatibleDC(screen);
  const HBITMAP bitmap = gdi.CreateCompatibleBitmap(screen, 2, 4);
  const HGDIOBJ old = gdi.SelectObject(memory, bitmap);
  gdi.BitBlt(memory, 0, 0, 2, 4, screen, 100, 100, win32::SRCCOPY);

  std::vector<std::uint8_t> out(2 * 4 * 4);
  win32::BitmapHeader top_down = win32::make_bitmap_header(2, -4);
  EXPECT_EQ(gdi.GetDIBits(memory, bitmap, 0, 4, out.data(), &top_down, 0), 0)
      << "refused while the bitmap is still selected";
  EXPECT_EQ(world.misuses().size(), 1u);
  world.clear_misuses();
  gdi.SelectObject(memory, old);

  struct Case {
    int header_height;
    win32::UINT start, lines;
    int copied;
    std::vector<int> reds;  // red of the first pixel of each row copied, in buffer order
  } cases[] = {
      {-4, 0, 4, 4, {0, 10, 20, 30}},  // top-down: the top row first
      {4, 0, 4, 4, {30, 20, 10, 0}},   // bottom-up: the bottom row first
      {-4, 1, 2, 2, {10, 20}},
      {-4, 2, 10, 2, {20, 30}},  // fewer lines left than asked for
      {-4, 4, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.header_height << " " << c.start << " " << c.lines);
    win32::BitmapHeader header = win32::make_bitmap_header(2, c.header_height);
    std::fill(out.begin(), out.end(), 0xEE);
    ASSERT_EQ(gdi.GetDIBits(memory, bitmap, c.start, c.lines, out.data(), &header, 0), c.copied);
    for (std::size_t r = 0; r < c.reds.size(); ++r) EXPECT_EQ(out[r * 8 + 2], c.reds[r]);
  }
  gdi.DeleteObject(bitmap);
  gdi.DeleteDC(memory);
  user32.ReleaseDC(HWND{}, screen);
  EXPECT_TRUE(world.misuses().empty());
}

TEST_F(WorldGdi, MisusesAreListedAndCountersReturnToZero) {
  const HDC screen = user32.GetDC(HWND{});
  const HDC memory = gdi.CreateCompatibleDC(screen);
  const HDC other_memory = gdi.CreateCompatibleDC(screen);
  const HBITMAP bitmap = gdi.CreateCompatibleBitmap(screen, 4, 4);
  EXPECT_EQ(world.live_dcs(), 3u);
  EXPECT_EQ(world.live_objects(), 1u);

  const HGDIOBJ stock = gdi.SelectObject(memory, bitmap);
  ASSERT_TRUE(stock);
  struct Case {
    const char* what;
    std::function<std::int64_t()> call;
    std::int64_t result;
  } cases[] = {
      {"select a bitmap held by another DC",
       [&] { return gdi.SelectObject(other_memory, bitmap).value; }, 0},
      {"select a bitmap into the screen DC", [&] { return gdi.SelectObject(screen, bitmap).value; },
       0},
      {"delete a selected bitmap", [&] { return gdi.DeleteObject(bitmap); }, 0},
      {"delete a screen DC", [&] { return gdi.DeleteDC(screen); }, 0},
      {"release a memory DC", [&] { return user32.ReleaseDC(HWND{}, memory); }, 0},
      {"release for the wrong window", [&] { return user32.ReleaseDC(game, screen); }, 0},
      {"BitBlt with another raster operation",
       [&] { return gdi.BitBlt(memory, 0, 0, 1, 1, screen, 0, 0, 0x00EE0086); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.clear_misuses();
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(world.misuses().size(), 1u);
  }

  // A DC released on another thread stays live.
  world.clear_misuses();
  int released = -1;
  std::thread([&] { released = user32.ReleaseDC(HWND{}, screen); }).join();
  EXPECT_EQ(released, 0);
  ASSERT_EQ(world.misuses().size(), 1u);
  EXPECT_EQ(world.misuses()[0],
            "A device context was released on another thread than the one that obtained it.");

  world.clear_misuses();
  gdi.SelectObject(memory, stock);
  EXPECT_EQ(gdi.DeleteObject(bitmap), 1);
  EXPECT_EQ(gdi.DeleteObject(bitmap), 0);
  EXPECT_EQ(gdi.DeleteDC(memory), 1);
  EXPECT_EQ(gdi.DeleteDC(memory), 0);
  EXPECT_EQ(gdi.DeleteDC(other_memory), 1);
  EXPECT_EQ(user32.ReleaseDC(HWND{}, screen), 1);
  EXPECT_EQ(user32.ReleaseDC(HWND{}, screen), 0);
  EXPECT_EQ(world.misuses(),
            (std::vector<std::string>{"DeleteObject deleted an object twice.",
                                      "DeleteDC deleted a device context twice.",
                                      "ReleaseDC released a device context twice."}));
  EXPECT_EQ(world.live_dcs(), 0u);
  EXPECT_EQ(world.live_objects(), 0u);
  EXPECT_EQ(gdi.DeleteObject(stock), 1) << "deleting a stock object is harmless";
}

TEST_F(WorldGdi, DibSectionWithoutBitsAndRefusedFormats) {
  const HDC screen = user32.GetDC(HWND{});
  const win32::BitmapHeader header = win32::make_bitmap_header(4, -4);
  void* bits = reinterpret_cast<void*>(1);
  world.omit_dib_bits();
  const HBITMAP section = gdi.CreateDIBSection(screen, &header, 0, &bits, {}, 0);
  EXPECT_TRUE(section);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(world.live_objects(), 1u);
  gdi.DeleteObject(section);

  win32::BitmapHeader bad = header;
  bad.bits = 24;
  EXPECT_FALSE(gdi.CreateDIBSection(screen, &bad, 0, &bits, {}, 0));
  EXPECT_FALSE(gdi.CreateCompatibleBitmap(screen, 0, 10));
  EXPECT_EQ(world.live_objects(), 0u);
  user32.ReleaseDC(HWND{}, screen);
}

TEST_F(WorldGdi, LockedDesktopCannotBeRead) {
  const HDC screen = user32.GetDC(HWND{});
  const HDC memory = gdi.CreateCompatibleDC(screen);
  const HBITMAP bitmap = gdi.CreateCompatibleBitmap(screen, 4, 4);
  const HGDIOBJ old = gdi.SelectObject(memory, bitmap);
  world.set_locked(true);
  EXPECT_EQ(gdi.BitBlt(memory, 0, 0, 4, 4, screen, 0, 0, win32::SRCCOPY), 0);
  gdi.SelectObject(memory, old);
  gdi.DeleteObject(bitmap);
  gdi.DeleteDC(memory);
  user32.ReleaseDC(HWND{}, screen);
}

}  // namespace
}  // namespace varn::sim
