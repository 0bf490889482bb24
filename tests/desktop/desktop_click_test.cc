// The guarded click, on the simulated desktop.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/error.h"
#include "desktop/desktop.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

using testing::error_of;
using testing::Event;
using testing::mouse;
using testing::SimDesktop;

const Point kInside{300, 200};
const std::vector<Event> kClick = {mouse(2), mouse(4)};

TEST(DesktopClick, PlacesTheCursorThenSendsDownAndUpWithoutMovement) {
  SimDesktop sim;
  sim.desktop.click(kInside, sim.game_id);
  EXPECT_EQ(sim.events(), kClick);
  EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>{1, 1}));
  EXPECT_EQ(sim.world.calls("SendInput").at(0).args.at(2), 40);
  EXPECT_EQ(sim.world.cursor(), (win32::POINT{300, 200}));
  for (const sim::InputEvent& e : sim.world.input_log()) {
    EXPECT_EQ(e.cursor, (win32::POINT{300, 200}));
    EXPECT_EQ(e.foreground, sim.game);
  }
  // Both window checks ran, the second after the cursor was placed.
  const std::vector<std::string> names = sim.call_names();
  const auto placed = std::find(names.begin(), names.end(), "SetCursorPos");
  ASSERT_NE(placed, names.end());
  EXPECT_EQ(std::count(names.begin(), placed, "WindowFromPoint"), 1);
  EXPECT_EQ(std::count(placed, names.end(), "WindowFromPoint"), 1);
}

TEST(DesktopClick, LeavesACursorAlreadyOnThePointAndItsLastErrorAlone) {
  SimDesktop sim;
  sim.world.set_cursor({300, 200});
  sim.world.set_last_error(1234);
  sim.desktop.click(kInside, sim.game_id);
  EXPECT_EQ(sim.world.call_count("SetCursorPos"), 0u);
  EXPECT_EQ(sim.world.last_error(), 1234u);
  EXPECT_EQ(sim.events(), kClick);
}

TEST(DesktopClick, AcceptsAPointOverAChildOfTheGame) {
  SimDesktop sim;
  sim.world.create_window(
      {.pid = SimDesktop::kGamePid, .rect = {250, 150, 350, 250}, .parent = sim.game});
  sim.desktop.click(kInside, sim.game_id);
  EXPECT_EQ(sim.events(), kClick);
}

TEST(DesktopClick, RefusesBeforeMovingWhenTheGameIsNotInFrontOrDoesNotOwnThePoint) {
  struct Case {
    const char* name;
    std::function<void(SimDesktop&)> arrange;
    Point point;
  };
  const Case cases[] = {
      {"game behind another window",
       [](SimDesktop& s) {
         s.world.set_foreground(s.other_window({0, 0, 1920, 1080}));
       },
       kInside},
      {"point on the bare desktop", [](SimDesktop&) {}, {1500, 900}},
      {"another program's window above the game",
       [](SimDesktop& s) {
         const win32::HWND cover = s.other_window({250, 150, 350, 250});
         s.world.set_foreground(s.game);  // in front, yet below the covering window here
         s.world.raise(cover);
       },
       kInside},
      {"no window in front", [](SimDesktop& s) { s.world.set_foreground({}); }, kInside},
  };
  for (const Case& c : cases) {
    SimDesktop sim;
    c.arrange(sim);
    sim.world.clear_calls();
    EXPECT_EQ(error_of<OsError>([&] { sim.desktop.click(c.point, sim.game_id); }),
              "Game lost focus or the click position is covered.")
        << c.name;
    EXPECT_EQ(sim.world.call_count("SetCursorPos"), 0u) << c.name;
    EXPECT_EQ(sim.world.call_count("SendInput"), 0u) << c.name;
    EXPECT_EQ(sim.world.cursor(), (win32::POINT{0, 0})) << c.name;
  }
}

TEST(DesktopClick, NamesTheSystemErrorWhenTheCursorCannotBePlaced) {
  const std::string advice =
      " Try restarting Varnlo as administrator if the game is elevated, or hover exactly over the "
      "captured point before the test.";
  struct Case {
    std::optional<win32::DWORD> left;  // what the refused call leaves; none: the value stays
    int code;
    std::string expected;
  };
  for (const Case& c :
       {Case{std::nullopt, 0, "Cannot position cursor. Windows returned no error code." + advice},
        Case{5, 5, "Cannot position cursor. Windows error 5: Access is denied." + advice}}) {
    SimDesktop sim;
    sim.world.set_system_message(5, " Access is denied.\r\n");
    sim.world.set_last_error(99);  // stale: the click clears it before placing the cursor
    sim.world.fail("SetCursorPos", {.result = 0, .last_error = c.left});
    try {
      sim.desktop.click(kInside, sim.game_id);
      FAIL();
    } catch (const OsError& e) {
      EXPECT_EQ(e.what(), c.expected);
      EXPECT_EQ(e.code().value(), c.code);
    }
    EXPECT_EQ(sim.world.call_count("SendInput"), 0u);
  }
}

TEST(DesktopClick, ChecksAgainAfterPlacingTheCursor) {
  SimDesktop sim;
  const win32::HWND other = sim.other_window({0, 0, 50, 50});
  sim.world.raise(sim.game);
  sim.world.after("SetCursorPos", [&](const sim::Call&) { sim.world.set_foreground(other); });
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.click(kInside, sim.game_id); }),
            "Game lost focus or the click position is covered.");
  EXPECT_EQ(sim.world.cursor(), (win32::POINT{300, 200}));  // moved, and left there
  EXPECT_EQ(sim.world.call_count("SendInput"), 0u);
}

TEST(DesktopClick, AlwaysSendsTheButtonUpAfterTheDown) {
  const std::string rejected =
      "Windows rejected mouse input. If MapleStory runs as administrator, restart Varnlo as "
      "administrator too.";
  struct Case {
    const char* name;
    sim::Failure failure;
    std::vector<Event> delivered;
  };
  for (const Case& c : {Case{"down refused", {.result = 0}, {mouse(4)}},
                        Case{"up refused", {.result = 0, .skip = 1}, {mouse(2)}},
                        Case{"both refused", {.result = 0, .count = 2}, {}}}) {
    SimDesktop sim;
    sim.world.fail("SendInput", c.failure);
    EXPECT_EQ(error_of<OsError>([&] { sim.desktop.click(kInside, sim.game_id); }), rejected)
        << c.name;
    EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>{1, 1})) << c.name;
    EXPECT_EQ(sim.events(), c.delivered) << c.name;
  }
}

}  // namespace
}  // namespace varn
