// One-shot captures (region, frame, patch), on the simulated desktop.
#include <gtest/gtest.h>

#include "core/error.h"
#include "desktop/desktop.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

using testing::error_of;
using testing::expect_shows;
using testing::paint_positions;
using testing::position_colour;
using testing::SimDesktop;

TEST(DesktopRegion, CopiesTheScreenRowsTopDownAndFreesEverything) {
  SimDesktop sim;
  sim.world.set_painter(sim.game, paint_positions);
  const ScreenFrame f = sim.desktop.region(90, 40, 40, 30);
  EXPECT_EQ(f.width, 40);
  EXPECT_EQ(f.height, 30);
  expect_shows(sim.world, f, 90, 40);
  EXPECT_EQ(f.pixel(0, 0), (Rgb{0, 0, 0}));    // left of and above the game
  EXPECT_EQ(f.pixel(10, 10), (Rgb{0, 0, 0}));  // the game's own (0, 0)
  EXPECT_EQ(f.pixel(15, 12), (Rgb{5, 2, 0}));
  EXPECT_EQ(sim.call_names(),
            (std::vector<std::string>{"GetDC", "CreateCompatibleDC", "CreateCompatibleBitmap",
                                      "SelectObject", "BitBlt", "SelectObject", "GetDIBits",
                                      "DeleteObject", "DeleteDC", "ReleaseDC"}));
  const sim::Call blit = sim.world.calls("BitBlt").at(0);
  EXPECT_EQ(std::vector<std::int64_t>(blit.args.begin() + 1, blit.args.end()),
            (std::vector<std::int64_t>{0, 0, 40, 30, blit.args.at(5), 90, 40, 13369376}));
  sim.expect_clean_gdi();
}

TEST(DesktopRegion, ChecksOnlyTheSize) {
  SimDesktop sim;
  for (auto [w, h] : {std::pair{0, 10}, {4097, 10}, {10, 2305}, {10, 0}, {-1, -1}}) {
    EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.region(0, 0, w, h); }),
              "Unsupported capture region.")
        << w << "x" << h;
  }
  EXPECT_EQ(sim.world.call_count("GetDC"), 0u);
  EXPECT_EQ(sim.desktop.region(-5000, -7, 1, 1).bgra.size(), 4u);  // off screen: black, no error
  const ScreenFrame largest = sim.desktop.region(0, 0, 4096, 2304);
  EXPECT_EQ(largest.bgra.size(), 4096u * 2304 * 4);
  EXPECT_EQ(largest.pixel(500, 500), (Rgb{20, 40, 60}));
  sim.expect_clean_gdi();
}

TEST(DesktopRegion, ReleasesEverythingOnEveryFailure) {
  struct Case {
    const char* function;
    sim::Failure failure;
    std::string error;
  };
  const Case cases[] = {
      {"GetDC", {.result = 0}, "Cannot capture the visible game window."},
      {"CreateCompatibleDC", {.result = 0}, "Cannot allocate a game capture."},
      {"CreateCompatibleBitmap", {.result = 0}, "Cannot allocate a game capture."},
      {"SelectObject", {.result = 0}, "Cannot allocate a game capture."},
      {"SelectObject", {.result = -1}, "Cannot allocate a game capture."},
      {"BitBlt", {.result = 0}, "Cannot read the visible game screen."},
      {"GetDIBits", {.result = 29}, "Cannot decode the game capture."},
      {"GetDIBits", {.result = 0}, "Cannot decode the game capture."},
  };
  for (const Case& c : cases) {
    SimDesktop sim;
    sim.world.fail(c.function, c.failure);
    EXPECT_EQ(error_of<OsError>([&] { sim.desktop.region(100, 100, 50, 30); }), c.error)
        << c.function;
    sim.expect_clean_gdi();
  }
}

TEST(DesktopRegion, BothAllocationsAreMadeBeforeEitherIsTested) {
  SimDesktop sim;
  sim.world.fail("CreateCompatibleDC", {.result = 0});
  EXPECT_THROW(sim.desktop.region(0, 0, 5, 5), OsError);
  EXPECT_EQ(sim.call_names(),
            (std::vector<std::string>{"GetDC", "CreateCompatibleDC", "CreateCompatibleBitmap",
                                      "DeleteObject", "ReleaseDC"}));
}

TEST(DesktopRegion, SelectsThePreviousObjectBackWhenTheCopyFails) {
  SimDesktop sim;
  sim.world.set_locked(true);  // a locked desktop cannot be copied
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.region(0, 0, 5, 5); }),
            "Cannot read the visible game screen.");
  EXPECT_EQ(sim.world.call_count("SelectObject"), 2u);
  EXPECT_EQ(sim.world.call_count("GetDIBits"), 0u);
  sim.expect_clean_gdi();
}

TEST(DesktopFrame, CapturesTheWholeOuterRectangleWhileTheGameStaysInFront) {
  SimDesktop sim;
  sim.world.set_painter(sim.game, paint_positions);
  const ScreenFrame f = sim.desktop.frame(sim.game_id);
  EXPECT_EQ(f.width, 800);
  EXPECT_EQ(f.height, 600);
  EXPECT_EQ(f.pixel(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(f.pixel(799, 599), (Rgb{799 & 255, 599 & 255, (3 << 4) | 2}));
  expect_shows(sim.world, f, 100, 50);
  EXPECT_EQ(sim.world.call_count("GetForegroundWindow"), 2u);
  sim.expect_clean_gdi();
}

TEST(DesktopFrame, TakesWindowsOf100To4096By100To2304) {
  struct Case {
    int width, height;
    bool accepted;
  };
  for (const Case& c : {Case{100, 100, true},
                        {4096, 2304, true},
                        {99, 500, false},
                        {500, 99, false},
                        {4097, 500, false},
                        {500, 2305, false}}) {
    SimDesktop sim;
    sim.world.move_window(sim.game, {-20, -30, -20 + c.width, -30 + c.height});
    if (c.accepted) {
      const ScreenFrame f = sim.desktop.frame(sim.game_id);
      EXPECT_EQ(f.width, c.width);
      EXPECT_EQ(f.height, c.height);
    } else {
      EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.frame(sim.game_id); }),
                "Unsupported game window size for dialog detection.")
          << c.width << "x" << c.height;
      EXPECT_EQ(sim.world.call_count("GetDC"), 0u);
    }
  }
}

TEST(DesktopFrame, RefusesAGameThatIsNotInFrontOrLosesFocusDuringTheCopy) {
  SimDesktop sim;
  const win32::HWND other = sim.other_window({0, 0, 10, 10});
  sim.world.set_foreground(other);
  sim.world.clear_calls();
  EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.frame(sim.game_id); }),
            "Focus the captured game before detecting its dialog.");
  EXPECT_EQ(sim.world.call_count("GetWindowRect"), 0u);
  EXPECT_EQ(sim.world.call_count("GetDC"), 0u);

  sim.world.set_foreground(sim.game);
  sim.world.after("BitBlt", [&](const sim::Call&) { sim.world.set_foreground(other); });
  EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.frame(sim.game_id); }),
            "Game lost focus during detection. Try again.");
  sim.expect_clean_gdi();

  SimDesktop unreadable;
  unreadable.world.fail("GetWindowRect", {.result = 0});
  EXPECT_EQ(error_of<OsError>([&] { unreadable.desktop.frame(unreadable.game_id); }),
            "Cannot read game window bounds.");
}

TEST(DesktopPatch, TakesTheGridOfOne111By19Capture) {
  SimDesktop sim;
  sim.world.set_painter(sim.game, paint_positions);
  const PatchSample s = sim.desktop.patch({500, 300});
  const sim::Call blit = sim.world.calls("BitBlt").at(0);
  EXPECT_EQ(blit.args.at(3), 111);
  EXPECT_EQ(blit.args.at(4), 19);
  EXPECT_EQ(blit.args.at(6), 445);
  EXPECT_EQ(blit.args.at(7), 291);
  ASSERT_EQ(s.size(), 48u);
  // Window-relative positions: screen (445, 291) is (345, 241) in the game.
  const auto at = [](int sx, int sy) { return position_colour(sx - 100, sy - 50); };
  EXPECT_EQ(s[0], at(445, 291));
  EXPECT_EQ(s[11], at(555, 291));
  EXPECT_EQ(s[12], at(445, 297));
  EXPECT_EQ(s[47], at(555, 309));
  for (int i = 0; i < 48; ++i) EXPECT_EQ(s[i], at(445 + 10 * (i % 12), 291 + 6 * (i / 12))) << i;
  sim.expect_clean_gdi();
}

TEST(DesktopPatch, PassesTheCaptureErrorOn) {
  SimDesktop sim;
  sim.world.fail("GetDC", {.result = 0});
  EXPECT_EQ(error_of<OsError>([&] {
              sim.desktop.patch({500, 300});
            }),
            "Cannot capture the visible game window.");
}

}  // namespace
}  // namespace varn
