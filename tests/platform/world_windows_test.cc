// Windows, focus, cursor and keys of the simulated desktop, through the user32 binding.
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "platform/sim/world.h"

namespace varn::sim {
namespace {

using win32::DWORD;
using win32::HWND;
using win32::POINT;
using win32::RECT;

class WorldWindows : public ::testing::Test {
 protected:
  // The game with a child control, another program's window partly over it, and a desktop
  // shell window under everything.
  void SetUp() override {
    shell =
        world.create_window({.pid = 4, .title = u"Program Manager", .rect = {0, 0, 1920, 1080}});
    game = world.create_window({.pid = 100, .title = u"MapleStory", .rect = {100, 100, 900, 700}});
    field = world.create_window({.pid = 100, .rect = {200, 200, 400, 240}, .parent = game});
    other = world.create_window({.pid = 200, .title = u"Notes", .rect = {700, 600, 1100, 900}});
  }

  std::optional<std::pair<HWND, DWORD>> identity(HWND hwnd) {
    if (!user32.IsWindow(hwnd)) return std::nullopt;
    DWORD pid = 0;
    if (user32.GetWindowThreadProcessId(hwnd, &pid) == 0) return std::nullopt;
    return std::make_pair(hwnd, pid);
  }

  HWND root_at(POINT p) { return user32.GetAncestor(user32.WindowFromPoint(p), win32::GA_ROOT); }

  World world;
  win32::User32& user32 = world.user32();
  HWND shell, game, field, other;
};

TEST_F(WorldWindows, IdentityOfLiveClosedAndReusedHandles) {
  EXPECT_EQ(identity(game), std::make_pair(game, DWORD{100}));
  EXPECT_EQ(identity(HWND{}), std::nullopt);

  world.close_window(game);
  EXPECT_EQ(identity(game), std::nullopt);
  EXPECT_EQ(identity(field), std::nullopt) << "children close with their parent";
  EXPECT_EQ(user32.GetWindowRect(game, nullptr), 0);

  // Windows may hand the same value to a window of another process.
  world.create_window({.pid = 300, .rect = {0, 0, 10, 10}, .handle = game});
  EXPECT_EQ(identity(game), std::make_pair(game, DWORD{300}));
  EXPECT_THROW(world.create_window({.pid = 1, .handle = game}), ValueError);
}

TEST_F(WorldWindows, NoOwningThreadGivesZeroAndLeavesThePid) {
  const HWND orphan = world.create_window({.pid = 7, .thread = 0, .rect = {0, 0, 5, 5}});
  DWORD pid = 12345;
  EXPECT_EQ(user32.IsWindow(orphan), 1);
  EXPECT_EQ(user32.GetWindowThreadProcessId(orphan, &pid), 0u);
  EXPECT_EQ(pid, 12345u);
}

TEST_F(WorldWindows, WindowFromPointAndRootAncestor) {
  struct Case {
    POINT point;
    HWND* hit;
    HWND* root;
  } cases[] = {
      {{300, 220}, &field, &game},   // a child control of the game
      {{150, 150}, &game, &game},    // the game itself
      {{800, 650}, &other, &other},  // another program's window over the game
      {{1500, 50}, &shell, &shell},  // the desktop shell
      {{899, 699}, &other, &other},  // last pixel of the game, covered
      {{899, 599}, &game, &game},    // right and bottom edges are exclusive:
      {{900, 599}, &shell, &shell},  // one pixel further is outside the game
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(user32.WindowFromPoint(c.point), *c.hit);
    EXPECT_EQ(root_at(c.point), *c.root);
  }
  world.close_window(shell);
  EXPECT_EQ(user32.WindowFromPoint({1500, 50}), HWND{});
  EXPECT_EQ(user32.GetAncestor(HWND{}, win32::GA_ROOT), HWND{});

  // Raising the game brings it over the other window; hidden and minimised windows take no hits.
  world.raise(game);
  EXPECT_EQ(root_at({800, 650}), game);
  world.set_visible(game, false);
  EXPECT_EQ(root_at({800, 650}), other);
  world.set_visible(game, true);
  world.set_placement(game, Placement::kMinimized);
  EXPECT_EQ(root_at({150, 150}), HWND{});
}

TEST_F(WorldWindows, ForegroundPolicies) {
  world.set_foreground(other);
  struct Case {
    ForegroundPolicy policy;
    win32::BOOL result;
    HWND* front;
  } cases[] = {
      {ForegroundPolicy::kAllow, 1, &game},
      {ForegroundPolicy::kRefuse, 0, &other},
      {ForegroundPolicy::kPretend, 1, &other},
  };
  for (const Case& c : cases) {
    world.set_foreground(other);
    world.set_foreground_policy(c.policy);
    EXPECT_EQ(user32.SetForegroundWindow(game), c.result);
    EXPECT_EQ(user32.GetForegroundWindow(), *c.front);
  }
  // Asking for the window already in front succeeds under any policy.
  world.set_foreground_policy(ForegroundPolicy::kRefuse);
  EXPECT_EQ(user32.SetForegroundWindow(other), 1);
  // A child's request brings its top-level window forward.
  world.set_foreground_policy(ForegroundPolicy::kAllow);
  EXPECT_EQ(user32.SetForegroundWindow(field), 1);
  EXPECT_EQ(user32.GetForegroundWindow(), game);
  EXPECT_EQ(world.z_order().front(), game);
}

TEST_F(WorldWindows, LockedDesktopHasNoForegroundAndRefusesTheCursor) {
  world.set_foreground(game);
  world.set_locked(true);
  POINT p{};
  EXPECT_EQ(user32.GetForegroundWindow(), HWND{});
  EXPECT_EQ(user32.GetCursorPos(&p), 0);
  EXPECT_EQ(world.last_error(), win32::ERROR_ACCESS_DENIED);
  EXPECT_EQ(user32.SetCursorPos(1, 1), 0);
  EXPECT_EQ(user32.SetForegroundWindow(game), 0);
  world.set_locked(false);
  EXPECT_EQ(user32.GetForegroundWindow(), game);
}

TEST_F(WorldWindows, ClosingOrMinimisingTheForegroundPassesItOn) {
  world.set_foreground(game);
  world.set_placement(game, Placement::kMinimized);
  EXPECT_EQ(user32.GetForegroundWindow(), other);
  world.close_window(other);
  EXPECT_EQ(user32.GetForegroundWindow(), shell);
  world.set_foreground(HWND{});
  EXPECT_EQ(user32.GetForegroundWindow(), HWND{});
}

TEST_F(WorldWindows, TitleIsCutAtTheBuffer) {
  const std::u16string long_title(600, u'x');
  world.set_title(game, long_title);
  std::u16string buffer(512, u'?');
  EXPECT_EQ(user32.GetWindowTextW(game, buffer.data(), 512), 511);
  EXPECT_EQ(buffer.substr(0, 511), long_title.substr(0, 511));
  EXPECT_EQ(buffer[511], u'\0');

  // No title, and a window that is gone, give the empty text.
  buffer.assign(4, u'?');
  EXPECT_EQ(user32.GetWindowTextW(field, buffer.data(), 4), 0);
  EXPECT_EQ(buffer[0], u'\0');
  world.close_window(other);
  buffer.assign(4, u'?');
  EXPECT_EQ(user32.GetWindowTextW(other, buffer.data(), 4), 0);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST_F(WorldWindows, RectFollowsPlacementAndRestore) {
  RECT r{};
  ASSERT_EQ(user32.GetWindowRect(game, &r), 1);
  EXPECT_EQ(r, (RECT{100, 100, 900, 700}));

  struct Step {
    int command;
    RECT expected;
  } steps[] = {
      {win32::SW_MAXIMIZE, {0, 0, 1920, 1080}},
      {win32::SW_MINIMIZE, {-32000, -32000, -31840, -31972}},
      {win32::SW_RESTORE, {0, 0, 1920, 1080}},  // back to maximised, as it was before
      {win32::SW_RESTORE, {100, 100, 900, 700}},
      {win32::SW_MINIMIZE, {-32000, -32000, -31840, -31972}},
      {win32::SW_RESTORE, {100, 100, 900, 700}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    user32.ShowWindow(game, s.command);
    ASSERT_EQ(user32.GetWindowRect(game, &r), 1);
    EXPECT_EQ(r, s.expected);
  }
  EXPECT_EQ(world.normal_rect(game), (RECT{100, 100, 900, 700}));
  EXPECT_EQ(user32.GetWindowRect(HWND{0x1234}, &r), 0);
  EXPECT_EQ(world.last_error(), win32::ERROR_INVALID_WINDOW_HANDLE);

  // Negative coordinates are taken as they are (a monitor left of the primary one).
  world.move_window(other, {-1600, -200, -800, 400});
  ASSERT_EQ(user32.GetWindowRect(other, &r), 1);
  EXPECT_EQ(r, (RECT{-1600, -200, -800, 400}));
}

TEST_F(WorldWindows, KeyStateBitsAndThePressedSinceQueryBit) {
  const int vk = 'Q';
  EXPECT_EQ(user32.GetAsyncKeyState(vk), 0);

  // Pressed and released between two queries: not down, only the low bit is set once.
  world.set_key(vk, true);
  world.set_key(vk, false);
  EXPECT_EQ(user32.GetAsyncKeyState(vk), 1);
  EXPECT_EQ(user32.GetAsyncKeyState(vk), 0);

  world.set_key(vk, true);
  EXPECT_EQ(static_cast<std::uint16_t>(user32.GetAsyncKeyState(vk)), 0x8001);
  EXPECT_EQ(static_cast<std::uint16_t>(user32.GetAsyncKeyState(vk)), 0x8000);
  EXPECT_LT(user32.GetAsyncKeyState(vk), 0) << "the down bit is the sign bit";

  // Either side of a modifier holds the generic key.
  world.set_key(win32::VK_RCONTROL, true);
  EXPECT_TRUE(world.key_down(win32::VK_CONTROL));
  world.set_key(win32::VK_RCONTROL, false);
  EXPECT_FALSE(world.key_down(win32::VK_CONTROL));

  EXPECT_EQ(user32.GetAsyncKeyState(-1), 0);
  EXPECT_EQ(user32.GetAsyncKeyState(256), 0);
  EXPECT_THROW(world.set_key(0, true), ValueError);
}

TEST_F(WorldWindows, CursorIsKeptOnTheScreen) {
  POINT p{};
  ASSERT_EQ(user32.SetCursorPos(300, 220), 1);
  ASSERT_EQ(user32.GetCursorPos(&p), 1);
  EXPECT_EQ(p, (POINT{300, 220}));
  user32.SetCursorPos(5000, -5);
  EXPECT_EQ(world.cursor(), (POINT{1919, 0}));
  world.set_cursor({-40, 20});  // the user's own mouse is taken as given
  ASSERT_EQ(user32.GetCursorPos(&p), 1);
  EXPECT_EQ(p, (POINT{-40, 20}));
}

}  // namespace
}  // namespace varn::sim
