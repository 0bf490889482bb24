// The desktop layer on the real Win32 bindings, against the stand-in game's window: window
// queries, the guarded click, scan-code and Unicode keys, one-shot and persistent captures and the
// precise timer. Each test starts with the game in front and its record cleared.
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "desktop/desktop.h"
#include "support/own_window.h"
#include "support/stand_in.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn {
namespace {

namespace si = stand_in;
using testing::OwnWindow;
using testing::StandIn;

Rgb rgb(const std::uint8_t (&c)[3]) { return {c[0], c[1], c[2]}; }
Rgb rgb(const si::Block& b) { return {b.r, b.g, b.b}; }

// Every pixel of `frame` in the rectangle [x0, x1) x [y0, y1) is `colour`.
::testing::AssertionResult all_pixels(const ScreenFrame& frame, int x0, int y0, int x1, int y1,
                                      Rgb colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb p = frame.pixel(x, y);
      if (p != colour) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << p.r
                                             << ", " << p.g << ", " << p.b << ")";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Key events as (message, scan code, extended) for comparison. The virtual key is left out: it is
// the system's translation of the scan code, not what the desktop sends (Wine 8 leaves it 0).
using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

class Win32Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_ = new StandIn; }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }

  void SetUp() override {
    game().command(si::kCmdReset);
    ASSERT_TRUE(activate_game());
    game().command(si::kCmdGeometry);
  }

  // desktop.activate of the game. Wine hands the activation to the game's own thread, so the
  // game may show as the foreground a moment after activate has returned false; Windows changes
  // the foreground window before SetForegroundWindow returns.
  bool activate_game() {
    return desktop_.activate(id()) ||
           game().wait_until([&] { return desktop_.foreground() == id(); });
  }

  StandIn& game() { return *game_; }
  WindowIdentity id() { return game().identity(); }

  std::vector<Key> keys(std::uint32_t count) {
    EXPECT_TRUE(game().wait_until([&] { return game().record().keys.load() >= count; }));
    std::vector<Key> out;
    const std::uint32_t n = game().record().keys.load(std::memory_order_acquire);
    for (std::uint32_t i = 0; i < n; ++i) {
      const si::KeyEvent& k = game().record().key_log[i];
      out.emplace_back(k.message, k.scan, k.extended);
    }
    return out;
  }

  std::u16string chars(std::size_t count) {
    EXPECT_TRUE(game().wait_until([&] { return game().record().chars.load() >= count; }));
    const std::uint32_t n = game().record().chars.load(std::memory_order_acquire);
    return std::u16string(game().record().char_log, game().record().char_log + n);
  }

  // The screen rectangle of a painted block.
  WindowRect screen_rect(const si::Block& b) {
    const Point tl = game().client_point(b.left, b.top);
    return {tl.x, tl.y, tl.x + (b.right - b.left), tl.y + (b.bottom - b.top)};
  }

  static StandIn* game_;
  Desktop desktop_;  // the system's user32 and gdi32
  const Guard yes_ = [] { return true; };
};

StandIn* Win32Desktop::game_ = nullptr;

// --- window queries ---------------------------------------------------------------------------

TEST_F(Win32Desktop, IdentityIsTheWindowAndItsProcessWhileTheWindowLives) {
  EXPECT_EQ(desktop_.identity(game().window()), id());
  EXPECT_EQ(game().pid(), ::GetProcessId(reinterpret_cast<HANDLE>(game().process_handle())));
  EXPECT_EQ(desktop_.identity(0), std::nullopt);

  OwnWindow gone({10, 10, 60, 60}, L"gone");
  EXPECT_EQ(desktop_.identity(gone.handle()), gone.identity());
  gone.destroy();
  EXPECT_EQ(desktop_.identity(gone.handle()), std::nullopt);
}

TEST_F(Win32Desktop, ForegroundFollowsTheWindowInFrontAndActivateBringsTheGameBack) {
  EXPECT_EQ(desktop_.foreground(), id());
  OwnWindow other({700, 600, 900, 700}, L"another program");
  EXPECT_EQ(desktop_.foreground(), other.identity());
  EXPECT_TRUE(activate_game());
  EXPECT_EQ(desktop_.foreground(), id());
}

TEST_F(Win32Desktop, ActivateRestoresAMinimisedGame) {
  game().command(si::kCmdMinimize);
  ASSERT_TRUE(::IsIconic(reinterpret_cast<HWND>(game().window())));
  EXPECT_TRUE(activate_game());
  EXPECT_FALSE(::IsIconic(reinterpret_cast<HWND>(game().window())));
  EXPECT_EQ(desktop_.foreground(), id());
}

TEST_F(Win32Desktop, ActivateOfAClosedWindowIsRefused) {
  OwnWindow gone({10, 10, 60, 60}, L"gone");
  const WindowIdentity was = gone.identity();
  gone.destroy();
  try {
    desktop_.activate(was);
    FAIL() << "a closed window was activated";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Captured game window closed. Capture the permit again.");
  }
  EXPECT_EQ(desktop_.foreground(), id());
}

TEST_F(Win32Desktop, TitleIsTheWindowTextCutTo511Units) {
  EXPECT_EQ(desktop_.title(game().window()), si::kTitleUtf8);
  EXPECT_NE(desktop_.title(game().window()).find("MapleStory"), std::string::npos);

  OwnWindow long_title({10, 10, 60, 60}, std::wstring(600, L'x'));
  EXPECT_EQ(desktop_.title(long_title.handle()), std::string(511, 'x'));
  OwnWindow untitled({10, 10, 60, 60}, L"");
  EXPECT_EQ(desktop_.title(untitled.handle()), "");
  ASSERT_TRUE(activate_game());
}

TEST_F(Win32Desktop, RectIsTheOuterRectangleAroundTheClientArea) {
  const WindowRect r = desktop_.rect(game().window());
  EXPECT_EQ(r, game().window_rect());
  const Point client = game().client_point(0, 0);
  EXPECT_LE(r.left, client.x);
  EXPECT_LE(r.top, client.y);
  EXPECT_GE(r.right, client.x + si::kClientWidth);
  EXPECT_GE(r.bottom, client.y + si::kClientHeight);

  OwnWindow gone({10, 10, 60, 60}, L"gone");
  gone.destroy();
  try {
    desktop_.rect(gone.handle());
    FAIL() << "the rectangle of a closed window was read";
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "Cannot read game window bounds.");
  }
}

TEST_F(Win32Desktop, OwnerIsTheTopLevelWindowUnderThePoint) {
  EXPECT_EQ(desktop_.owner(game().client_point(10, 10)), id());

  // Over the child window the point belongs to the child, whose top-level window is the game.
  const Point over_child = game().client_point(si::kChild.left + 20, si::kChild.top + 20);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(::WindowFromPoint({over_child.x, over_child.y})),
            game().child());
  EXPECT_EQ(desktop_.owner(over_child), id());

  const WindowRect covered = screen_rect(si::kGreenBlock);
  OwnWindow cover(covered, L"cover", OwnWindow::kTopmostNoActivate);
  EXPECT_EQ(desktop_.owner({covered.left + 5, covered.top + 5}), cover.identity());
  EXPECT_EQ(desktop_.foreground(), id());
}

// --- the click --------------------------------------------------------------------------------

TEST_F(Win32Desktop, ClickLandsInTheWindowAsOneDownAndOneUp) {
  const Point point = game().client_point(100, 80);
  desktop_.click(point, id());
  ASSERT_TRUE(game().wait_until([&] { return game().record().clicks.load() >= 2; }));
  const si::Click* log = game().record().click_log;
  EXPECT_EQ(log[0].message, static_cast<std::uint32_t>(WM_LBUTTONDOWN));
  EXPECT_EQ(log[1].message, static_cast<std::uint32_t>(WM_LBUTTONUP));
  EXPECT_EQ((Point{log[0].x, log[0].y}), (Point{100, 80}));
  EXPECT_EQ((Point{log[1].x, log[1].y}), (Point{100, 80}));
  EXPECT_EQ(desktop_.cursor(), point);

  // Once more with the cursor already on the point.
  desktop_.click(point, id());
  ASSERT_TRUE(game().wait_until([&] { return game().record().clicks.load() >= 4; }));
}

TEST_F(Win32Desktop, ClickOnACoveredPointOrBehindAnotherWindowSendsNothing) {
  const WindowRect covered = screen_rect(si::kGreenBlock);
  {
    OwnWindow cover(covered, L"cover", OwnWindow::kTopmostNoActivate);
    const Point before = desktop_.cursor();
    try {
      desktop_.click({covered.left + 10, covered.top + 10}, id());
      FAIL() << "a covered point was clicked";
    } catch (const OsError& e) {
      EXPECT_STREQ(e.what(), "Game lost focus or the click position is covered.");
    }
    EXPECT_EQ(desktop_.cursor(), before);
  }
  {
    OwnWindow front({700, 600, 900, 700}, L"another program");
    EXPECT_THROW(desktop_.click(game().client_point(100, 80), id()), OsError);
  }
  // The next click that may go is the only one the game ever sees.
  ASSERT_TRUE(activate_game());
  desktop_.click(game().client_point(30, 300), id());
  ASSERT_TRUE(game().wait_until([&] { return game().record().clicks.load() >= 2; }));
  EXPECT_EQ(game().record().clicks.load(), 2u);
  EXPECT_EQ((Point{game().record().click_log[0].x, game().record().click_log[0].y}),
            (Point{30, 300}));
}

// --- keys -------------------------------------------------------------------------------------

TEST_F(Win32Desktop, ScanCodeKeysArriveWithTheirScanCodes) {
  constexpr std::uint32_t down = WM_KEYDOWN;
  constexpr std::uint32_t up = WM_KEYUP;
  desktop_.press_enter(id(), yes_);
  desktop_.chat_key("up", id(), yes_);
  desktop_.chat_key("down", id(), yes_);
  desktop_.press_scans({29, 30}, id(), yes_);  // Ctrl+A: down in order, up in reverse
  desktop_.pickup_key(true, id(), yes_);
  desktop_.pickup_key(false, id(), yes_);
  EXPECT_EQ(keys(12), (std::vector<Key>{
                          {down, 28, 0},
                          {up, 28, 0},  // Enter
                          {down, 72, 1},
                          {up, 72, 1},  // Up arrow, not the keypad's 8
                          {down, 80, 1},
                          {up, 80, 1},  // Down arrow
                          {down, 29, 0},
                          {down, 30, 0},
                          {up, 30, 0},
                          {up, 29, 0},
                          {down, 44, 0},
                          {up, 44, 0},  // Z
                      }));
}

TEST_F(Win32Desktop, PressedIsTheKeysStateWhileItIsHeld) {
  // A key held by the system's input, by virtual key.
  auto send_z = [](bool release) {
    ::INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = 'Z';
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
  };
  EXPECT_FALSE(desktop_.pressed('Z'));
  send_z(false);
  ASSERT_EQ(keys(1).size(), 1u);
  EXPECT_TRUE(desktop_.pressed('Z'));
  send_z(true);
  ASSERT_EQ(keys(2).size(), 2u);
  EXPECT_FALSE(desktop_.pressed('Z'));
}

TEST_F(Win32Desktop, KeysStopWhenTheGuardSaysNo) {
  const Guard no = [] { return false; };
  EXPECT_THROW(desktop_.press_enter(id(), no), OsError);
  EXPECT_THROW(desktop_.type_text("x", id(), no), OsError);
  EXPECT_THROW(desktop_.pickup_key(true, id(), no), OsError);
  // A key that may go shows that nothing came before it.
  desktop_.press_enter(id(), yes_);
  EXPECT_EQ(keys(2), (std::vector<Key>{{WM_KEYDOWN, 28, 0}, {WM_KEYUP, 28, 0}}));
}

TEST_F(Win32Desktop, UnicodeTextArrivesAsItsUtf16Units) {
  desktop_.type_text("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", id(), yes_);  // A é € 😀
  EXPECT_EQ(chars(5), (std::u16string{u'A', u'\u00E9', u'\u20AC', 0xD83D, 0xDE00}));
}

TEST_F(Win32Desktop, StoreNameIsTypedTrimmedInChunks) {
  desktop_.type_name("  Varn's Shop 7  ", id(), yes_);
  EXPECT_EQ(chars(13), u"Varn's Shop 7");
}

// --- captures ---------------------------------------------------------------------------------

TEST_F(Win32Desktop, RegionReturnsThePaintedPixels) {
  const WindowRect red = screen_rect(si::kRedBlock);
  const ScreenFrame inside = desktop_.region(red.left, red.top, red.width(), red.height());
  ASSERT_EQ(inside.width, red.width());
  ASSERT_EQ(inside.height, red.height());
  EXPECT_TRUE(all_pixels(inside, 0, 0, red.width(), red.height(), rgb(si::kRedBlock)));

  // Ten pixels of background on each side of the block's top-left corner.
  const ScreenFrame corner = desktop_.region(red.left - 10, red.top - 10, 20, 20);
  EXPECT_TRUE(all_pixels(corner, 0, 0, 20, 10, rgb(si::kBackground)));
  EXPECT_TRUE(all_pixels(corner, 0, 10, 10, 20, rgb(si::kBackground)));
  EXPECT_TRUE(all_pixels(corner, 10, 10, 20, 20, rgb(si::kRedBlock)));
}

TEST_F(Win32Desktop, FrameIsTheWholeWindowWhileItIsInFront) {
  const ScreenFrame frame = desktop_.frame(id());
  const WindowRect r = game().window_rect();
  ASSERT_EQ(frame.width, r.width());
  ASSERT_EQ(frame.height, r.height());
  const Point client = game().client_point(0, 0);
  const int dx = client.x - r.left;
  const int dy = client.y - r.top;
  EXPECT_TRUE(all_pixels(frame, dx + si::kGreenBlock.left, dy + si::kGreenBlock.top,
                         dx + si::kGreenBlock.right, dy + si::kGreenBlock.bottom,
                         rgb(si::kGreenBlock)));
  EXPECT_TRUE(all_pixels(frame, dx + si::kChild.left, dy + si::kChild.top, dx + si::kChild.right,
                         dy + si::kChild.bottom, rgb(si::kChild)));
  EXPECT_EQ(frame.pixel(dx + 5, dy + 5), rgb(si::kBackground));

  OwnWindow front({700, 600, 900, 700}, L"another program");
  try {
    desktop_.frame(id());
    FAIL() << "a window behind another was captured";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), "Focus the captured game before detecting its dialog.");
  }
}

TEST_F(Win32Desktop, PatchSamplesTheGridAroundAPoint) {
  const si::Block& g = si::kGreenBlock;
  const PatchSample sample =
      desktop_.patch(game().client_point((g.left + g.right) / 2, (g.top + g.bottom) / 2));
  EXPECT_EQ(sample, PatchSample(48, rgb(g)));
}

TEST_F(Win32Desktop, ClosureCaptureReadsFreshPixelsOnItsOwnThread) {
  const WindowRect red = screen_rect(si::kRedBlock);
  std::unique_ptr<ClosureCapture> capture =
      desktop_.closure_capture(red.left, red.top, red.width(), red.height());
  const ScreenFrame first = capture->read();
  EXPECT_TRUE(all_pixels(first, 0, 0, red.width(), red.height(), rgb(si::kRedBlock)));

  // Wine puts a window's painting on the screen a moment after the painting thread goes idle,
  // which may be after the command has returned: the test waits until the screen shows it.
  auto screen_shows = [&](Rgb colour) {
    return game().wait_until(
        [&] { return desktop_.region(red.left, red.top, 1, 1).pixel(0, 0) == colour; });
  };
  game().command(si::kCmdRepaint, 1);
  ASSERT_TRUE(screen_shows(rgb(si::kRedBlockAlternate)));
  const ScreenFrame second = capture->read();
  game().command(si::kCmdRepaint, 0);
  ASSERT_TRUE(screen_shows(rgb(si::kRedBlock)));
  EXPECT_TRUE(all_pixels(second, 0, 0, red.width(), red.height(), rgb(si::kRedBlockAlternate)));
  EXPECT_TRUE(all_pixels(first, 0, 0, red.width(), red.height(), rgb(si::kRedBlock)));

  std::string elsewhere;
  std::thread([&] {
    try {
      capture->read();
    } catch (const OsError& e) {
      elsewhere = e.what();
    }
  }).join();
  EXPECT_EQ(elsewhere, "Closure capture must stay on its creating thread.");

  capture->close();
  capture->close();
  try {
    capture->read();
    FAIL() << "a closed capture was read";
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "Closure capture is closed.");
  }
}

// --- precise timer ----------------------------------------------------------------------------

TEST_F(Win32Desktop, PreciseTimingIsTakenAndGivenBack) {
  EXPECT_TRUE(desktop_.set_precise_timing(true));
  EXPECT_TRUE(desktop_.precise_timer().active());
  EXPECT_TRUE(desktop_.set_precise_timing(true));
  EXPECT_TRUE(desktop_.set_precise_timing(false));
  EXPECT_FALSE(desktop_.precise_timer().active());
}

}  // namespace
}  // namespace varn
