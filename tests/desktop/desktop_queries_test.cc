// Window queries, activation and construction of Desktop, on the simulated desktop.
#include <gtest/gtest.h>

#include "core/error.h"
#include "desktop/desktop.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

using testing::SimDesktop;

TEST(DesktopIdentity, IsNoneForTheNullClosedOrThreadlessWindowAndNewForAReusedHandle) {
  SimDesktop sim;
  EXPECT_EQ(sim.desktop.identity(sim.game.value), sim.game_id);
  EXPECT_EQ(sim.desktop.identity(0), std::nullopt);

  const win32::HWND orphan = sim.world.create_window({.pid = 9, .thread = 0, .rect = {0, 0, 5, 5}});
  EXPECT_EQ(sim.desktop.identity(orphan.value), std::nullopt);

  sim.world.close_window(sim.game);
  EXPECT_EQ(sim.desktop.identity(sim.game.value), std::nullopt);
  // The same handle value now names a window of another process: a different identity.
  sim.world.create_window({.pid = 31337, .rect = {0, 0, 10, 10}, .handle = sim.game});
  EXPECT_EQ(sim.desktop.identity(sim.game.value), (WindowIdentity{sim.game.value, 31337}));
}

TEST(DesktopForeground, FollowsTheWindowInFrontAndIsNoneWhenLocked) {
  SimDesktop sim;
  EXPECT_EQ(sim.desktop.foreground(), sim.game_id);
  const win32::HWND other = sim.other_window({0, 0, 50, 50});
  sim.world.set_foreground(other);
  EXPECT_EQ(sim.desktop.foreground(), (WindowIdentity{other.value, 777}));
  sim.world.set_locked(true);
  EXPECT_EQ(sim.desktop.foreground(), std::nullopt);
}

TEST(DesktopTitle, CutsAt511UnitsAndIsEmptyWithoutText) {
  SimDesktop sim;
  EXPECT_EQ(sim.desktop.title(sim.game.value), "MapleStory");
  sim.world.set_title(sim.game, std::u16string(600, u'\u00e9'));
  std::string expected;
  for (int i = 0; i < 511; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(sim.desktop.title(sim.game.value), expected);
  EXPECT_EQ(sim.world.calls("GetWindowTextW").back().args.at(2), 512);
  sim.world.set_title(sim.game, u"");
  EXPECT_EQ(sim.desktop.title(sim.game.value), "");
  EXPECT_EQ(sim.desktop.title(0), "");
}

TEST(DesktopRectAndCursor, ReadTheSystemOrFailWithTheirSentences) {
  SimDesktop sim;
  EXPECT_EQ(sim.desktop.rect(sim.game.value), (WindowRect{100, 50, 900, 650}));
  sim.world.move_window(sim.game, {-8, -31, 1032, 800});
  EXPECT_EQ(sim.desktop.rect(sim.game.value), (WindowRect{-8, -31, 1032, 800}));
  try {
    sim.desktop.rect(0xDEAD0);
    FAIL();
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "Cannot read game window bounds.");
  }

  sim.world.set_cursor({321, -4});
  EXPECT_EQ(sim.desktop.cursor(), (Point{321, -4}));
  sim.world.fail("GetCursorPos", {.result = 0});
  try {
    sim.desktop.cursor();
    FAIL();
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "Cannot read cursor.");
  }
}

TEST(DesktopOwner, IsTheTopLevelWindowUnderThePoint) {
  SimDesktop sim;
  const win32::HWND child = sim.world.create_window(
      {.pid = SimDesktop::kGamePid, .rect = {200, 100, 400, 200}, .parent = sim.game});
  EXPECT_EQ(sim.desktop.owner({300, 150}), sim.game_id);  // over the child control
  EXPECT_EQ(sim.world.calls("GetAncestor").back().args,
            (std::vector<std::int64_t>{std::int64_t(child.value), 2}));
  const win32::HWND cover = sim.other_window({250, 120, 350, 180});
  EXPECT_EQ(sim.desktop.owner({300, 150}), (WindowIdentity{cover.value, 777}));
  EXPECT_EQ(sim.desktop.owner({1500, 900}), std::nullopt);  // the bare desktop
}

TEST(DesktopPressed, ReadsOnlyTheKeyDownBit) {
  SimDesktop sim;
  sim.world.set_key(win32::VK_ESCAPE, true);
  EXPECT_TRUE(sim.desktop.pressed(win32::VK_ESCAPE));
  EXPECT_TRUE(sim.desktop.pressed(win32::VK_ESCAPE));
  // Pressed and released between two queries: only the "since last query" bit is left.
  sim.world.set_key(win32::VK_SHIFT, true);
  sim.world.set_key(win32::VK_SHIFT, false);
  EXPECT_FALSE(sim.desktop.pressed(win32::VK_SHIFT));
  sim.world.set_key(win32::VK_ESCAPE, false);
  EXPECT_FALSE(sim.desktop.pressed(win32::VK_ESCAPE));
}

TEST(DesktopActivate, RestoresAndRaisesTheCapturedWindow) {
  SimDesktop sim;
  const win32::HWND other = sim.other_window({0, 0, 300, 300});
  sim.world.set_foreground(other);
  sim.world.set_placement(sim.game, sim::Placement::kMinimized);
  sim.world.clear_calls();
  EXPECT_TRUE(sim.desktop.activate(sim.game_id));
  EXPECT_EQ(sim.world.placement(sim.game), sim::Placement::kNormal);
  EXPECT_EQ(sim.world.foreground(), sim.game);
  EXPECT_EQ(sim.world.calls("ShowWindow").at(0).args.at(1), 9);
  // Identity first, then restore, then the focus request, then the focus is read afresh.
  EXPECT_EQ(sim.call_names(),
            (std::vector<std::string>{"IsWindow", "GetWindowThreadProcessId", "ShowWindow",
                                      "SetForegroundWindow", "GetForegroundWindow", "IsWindow",
                                      "GetWindowThreadProcessId"}));
}

TEST(DesktopActivate, ReportsARefusedFocusChangeAsFalse) {
  for (auto policy : {sim::ForegroundPolicy::kRefuse, sim::ForegroundPolicy::kPretend}) {
    SimDesktop sim;
    sim.world.set_foreground(sim.other_window({0, 0, 300, 300}));
    sim.world.set_foreground_policy(policy);
    EXPECT_FALSE(sim.desktop.activate(sim.game_id));
  }
}

TEST(DesktopActivate, RefusesAClosedWindowWithoutTouchingIt) {
  SimDesktop sim;
  for (const WindowIdentity& gone :
       {WindowIdentity{sim.game.value, SimDesktop::kGamePid + 1}, WindowIdentity{0xBAD0, 1}}) {
    try {
      sim.desktop.activate(gone);
      FAIL();
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), "Captured game window closed. Capture the permit again.");
    }
  }
  EXPECT_EQ(sim.world.call_count("ShowWindow"), 0u);
  EXPECT_EQ(sim.world.call_count("SetForegroundWindow"), 0u);
}

TEST(DesktopConstruction, BindsUser32ThenGdi32AndLeavesWinmmForLater) {
  sim::World world;
  Desktop desktop(world.loader());
  EXPECT_EQ(world.load_count("user32"), 1);
  EXPECT_EQ(world.load_count("gdi32"), 1);
  EXPECT_EQ(world.load_count("winmm"), 0);
  EXPECT_FALSE(desktop.precise_timer().api());
  EXPECT_EQ(world.calls().size(), 0u);  // nothing is asked of the system yet
}

TEST(DesktopConstruction, FailsWithAnOsErrorWhenALibraryIsMissing) {
  for (const char* library : {"user32", "gdi32"}) {
    sim::World world;
    world.fail_load(library);
    EXPECT_THROW(Desktop desktop(world.loader()), OsError) << library;
  }
  sim::World world;
  world.remove_function("user32", "SendInput");
  EXPECT_THROW(Desktop desktop(world.loader()), OsError);
}

}  // namespace
}  // namespace varn
