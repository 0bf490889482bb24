// Scan-code key presses (press_enter, press_scans, chat_key, pickup_key), on the simulated
// desktop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/error.h"
#include "desktop/desktop.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

using testing::CountingGuard;
using testing::error_of;
using testing::Event;
using testing::key;
using testing::SimDesktop;

constexpr const char* kKeyboardStopped = "Keyboard action stopped: game focus or target changed.";
constexpr const char* kKeyboardRejected =
    "Windows rejected keyboard input. Check game and app elevation.";

const Guard kYes = [] { return true; };

TEST(DesktopPressEnter, SendsScanCode28DownAndUp) {
  SimDesktop sim;
  sim.desktop.press_enter(sim.game_id, kYes);
  EXPECT_EQ(sim.events(), (std::vector<Event>{key(28, 8), key(28, 10)}));
  EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>{1, 1}));
  EXPECT_TRUE(sim.world.keys_held_by_input().empty());
}

TEST(DesktopPressEnter, StopsOnTheStepTestAndReleasesAfterARejectedDown) {
  SimDesktop sim;
  CountingGuard g;
  sim.world.set_foreground(sim.other_window({0, 0, 5, 5}));
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.press_enter(sim.game_id, g.guard()); }),
            "Enter stopped: game lost focus or the recognized dialog changed.");
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(sim.world.call_count("SendInput"), 0u);

  SimDesktop rejected;
  rejected.world.fail("SendInput", {.result = 0});
  EXPECT_EQ(error_of<OsError>([&] { rejected.desktop.press_enter(rejected.game_id, kYes); }),
            "Windows rejected Enter. Stop and confirm the dialog manually.");
  EXPECT_EQ(rejected.events(), (std::vector<Event>{key(28, 10)}));
}

TEST(DesktopPressScans, PressesInOrderAndReleasesInReverse) {
  SimDesktop sim;
  sim.desktop.press_scans({29, 30}, sim.game_id, kYes);
  EXPECT_EQ(sim.events(), (std::vector<Event>{key(29, 8), key(30, 8), key(30, 10), key(29, 10)}));
  EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>(4, 1)));
}

TEST(DesktopPressScans, AnEmptyChordDoesNothing) {
  SimDesktop sim;
  CountingGuard g;
  sim.desktop.press_scans({}, sim.game_id, g.guard());
  EXPECT_EQ(sim.world.calls().size(), 0u);
  EXPECT_EQ(g.calls, 0);
}

// Which events of a Ctrl+A chord went out, and which error left, for each fault. Every attempted
// key gets its key-up call, and a release error wins over the press phase's error.
TEST(DesktopPressScans, ReleasesEveryAttemptedKeyAndReportsByPrecedence) {
  struct Case {
    const char* name;
    std::function<void(SimDesktop&)> arrange;
    bool guard_turns_false;
    std::size_t calls;
    std::vector<Event> delivered;
    std::string error;
  };
  const Case cases[] = {
      {"guard turns false before A",
       [](SimDesktop&) {},
       true,
       2,
       {key(29, 8), key(29, 10)},
       kKeyboardStopped},
      {"A down rejected",
       [](SimDesktop& s) { s.world.fail("SendInput", {.result = 0, .skip = 1}); },
       false,
       4,
       {key(29, 8), key(30, 10), key(29, 10)},
       kKeyboardRejected},
      {"only A up rejected",
       [](SimDesktop& s) { s.world.fail("SendInput", {.result = 0, .skip = 2}); },
       false,
       4,
       {key(29, 8), key(30, 8), key(29, 10)},
       kKeyboardRejected},
      {"focus lost after Ctrl, then Ctrl up rejected",
       [](SimDesktop& s) {
         const win32::HWND other = s.other_window({0, 0, 5, 5});
         s.world.set_foreground(s.game);
         s.world.after("SendInput", [&s, other](const sim::Call& call) {
           if (call.index == s.world.calls("SendInput").front().index) {
             s.world.set_foreground(other);
           }
         });
         s.world.fail("SendInput", {.result = 0, .skip = 1});
       },
       false,
       2,
       {key(29, 8)},
       kKeyboardRejected},
  };
  for (const Case& c : cases) {
    SimDesktop sim;
    c.arrange(sim);
    int guard_calls = 0;
    const Guard guard = [&] { return !(c.guard_turns_false && ++guard_calls == 2); };
    EXPECT_EQ(error_of<OsError>([&] {
                sim.desktop.press_scans({29, 30}, sim.game_id, guard);
              }),
              c.error)
        << c.name;
    EXPECT_EQ(sim.send_counts(), std::vector<std::int64_t>(c.calls, 1)) << c.name;
    EXPECT_EQ(sim.events(), c.delivered) << c.name;
  }
}

TEST(DesktopPressScans, AttemptsEveryKeyUpEvenAfterAnErrorThatIsNotAnOsError) {
  SimDesktop sim;
  // The third call is the key-up of A: the binding raises something unexpected there.
  int calls = 0;
  sim.world.before("SendInput", [&](const sim::Call&) {
    if (++calls == 3) throw std::logic_error("binding broke");
  });
  // The two key-downs pass, then Ctrl's key-up is rejected (a raising call never gets that far).
  sim.world.fail("SendInput", {.result = 0, .skip = 2});
  try {
    sim.desktop.press_scans({29, 30}, sim.game_id, kYes);
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "binding broke");  // it would have left at once: it leaves first
  }
  // Ctrl's key-up was still attempted (and refused); the raising call is not logged.
  const std::vector<sim::Call> sends = sim.world.calls("SendInput");
  ASSERT_EQ(sends.size(), 3u);
  EXPECT_TRUE(sends.back().injected);
  EXPECT_EQ(sim.events(), (std::vector<Event>{key(29, 8), key(30, 8)}));

  SimDesktop released;
  int released_calls = 0;
  released.world.before("SendInput", [&](const sim::Call&) {
    if (++released_calls == 3) throw std::logic_error("binding broke");
  });
  EXPECT_THROW(released.desktop.press_scans({29, 30}, released.game_id, kYes), std::logic_error);
  EXPECT_EQ(released.events(), (std::vector<Event>{key(29, 8), key(30, 8), key(29, 10)}));
}

TEST(DesktopChatKey, SendsTheTableScanCodesWithTheExtendedFlagForArrows) {
  struct Case {
    const char* key;
    std::vector<Event> events;
  };
  for (const Case& c :
       {Case{"enter", {key(28, 8), key(28, 10)}}, Case{"up", {key(72, 9), key(72, 11)}},
        Case{"down", {key(80, 9), key(80, 11)}}}) {
    SimDesktop sim;
    sim.desktop.chat_key(c.key, sim.game_id, kYes);
    EXPECT_EQ(sim.events(), c.events) << c.key;
  }
}

TEST(DesktopChatKey, RefusesAnUnknownKeyBeforeTheStepTestAndStopsWhenNotInFront) {
  SimDesktop sim;
  sim.world.set_foreground(sim.other_window({0, 0, 5, 5}));
  sim.world.clear_calls();
  for (const char* bad : {"Enter", "left", ""}) {
    EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.chat_key(bad, sim.game_id, kYes); }),
              "Unsupported chat key.");
  }
  EXPECT_EQ(sim.world.calls().size(), 0u);
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.chat_key("up", sim.game_id, kYes); }),
            "Chat stopped: game focus or target changed.");
  EXPECT_EQ(sim.world.call_count("SendInput"), 0u);

  SimDesktop rejected;
  rejected.world.fail("SendInput", {.result = 0});
  EXPECT_EQ(error_of<OsError>([&] { rejected.desktop.chat_key("down", rejected.game_id, kYes); }),
            "Windows rejected chat key input.");
  EXPECT_EQ(rejected.events(), (std::vector<Event>{key(80, 11)}));
}

TEST(DesktopPickupKey, TestsOnlyThePressAndReleasesWhateverIsInFront) {
  SimDesktop sim;
  sim.desktop.pickup_key(true, sim.game_id, kYes);
  EXPECT_EQ(sim.events(), (std::vector<Event>{key(44, 8)}));
  EXPECT_EQ(sim.world.keys_held_by_input().size(), 1u);

  sim.world.set_foreground(sim.other_window({0, 0, 5, 5}));
  CountingGuard g;
  const Guard counted = g.guard();
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.pickup_key(true, sim.game_id, counted); }),
            "Pickup stopped: game focus or target changed.");
  sim.desktop.pickup_key(false, sim.game_id, counted);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(sim.events(), (std::vector<Event>{key(44, 8), key(44, 10)}));
  EXPECT_TRUE(sim.world.keys_held_by_input().empty());

  sim.world.fail("SendInput", {.result = 0});
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.pickup_key(false, sim.game_id, counted); }),
            "Windows rejected pickup key input.");
  EXPECT_EQ(sim.world.call_count("SendInput"), 3u);  // nothing sent to make up for it
}

}  // namespace
}  // namespace varn
