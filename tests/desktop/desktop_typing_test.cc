// Unicode typing (type_name, type_text), on the simulated desktop.
#include <gtest/gtest.h>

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

constexpr const char* kStopped =
    "Typing stopped: dialog changed, emergency stop, or game lost focus.";
constexpr const char* kRejected =
    "Windows rejected store-name typing. Stop and enter the name manually.";

// The down/up pairs of Unicode events for `units`.
std::vector<Event> typed(std::u16string_view units) {
  std::vector<Event> out;
  for (char16_t u : units) {
    out.push_back(key(u, 4));
    out.push_back(key(u, 6));
  }
  return out;
}

TEST(DesktopTypeName, TrimsAndSendsChunksOfFourCharacters) {
  SimDesktop sim;
  CountingGuard g;
  sim.desktop.type_name(" \t My Shop \u3000", sim.game_id, g.guard());
  EXPECT_EQ(sim.events(), typed(u"My Shop"));
  EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>{8, 6}));
  EXPECT_EQ(g.calls, 2);
}

TEST(DesktopTypeName, SendsFortyCharactersInTenCallsOfEight) {
  SimDesktop sim;
  CountingGuard g;
  sim.desktop.type_name(std::string(40, 'a'), sim.game_id, g.guard());
  EXPECT_EQ(sim.send_counts(), std::vector<std::int64_t>(10, 8));
  EXPECT_EQ(sim.events().size(), 80u);
}

TEST(DesktopTypeName, KeepsSurrogatePairsInOneChunkAndCountsThemOnce) {
  SimDesktop sim;
  CountingGuard g;
  // "ab😀cd": the emoji is one character of the first chunk and four records.
  sim.desktop.type_name(
      "ab\xF0\x9F\x98\x80"
      "cd",
      sim.game_id, g.guard());
  EXPECT_EQ(sim.events(), typed(u"ab\U0001F600cd"));
  EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>{10, 2}));
  EXPECT_EQ(g.calls, 2);
  // Forty such characters are within the limit.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "\xF0\x9F\x98\x80";
  sim.world.clear_calls();
  sim.desktop.type_name(forty, sim.game_id, g.guard());
  EXPECT_EQ(sim.send_counts(), std::vector<std::int64_t>(10, 16));
}

TEST(DesktopTypeName, RefusesAnUnusableNameBeforeAnyTestOrInput) {
  for (const std::string& bad : {std::string(41, 'a'), std::string("A\tB"), std::string("A\x7F"),
                                 std::string("   "), std::string("Shop\xC3")}) {
    SimDesktop sim;
    CountingGuard g;
    EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.type_name(bad, sim.game_id, g.guard()); }),
              "Enter a store name with 1–40 visible characters.");
    EXPECT_EQ(sim.world.calls().size(), 0u);  // not even the foreground query
    EXPECT_EQ(g.calls, 0);
  }
}

TEST(DesktopTypeName, StopsBeforeAChunkWhenFocusIsLostWithoutAskingTheGuard) {
  SimDesktop sim;
  CountingGuard g;
  const win32::HWND other = sim.other_window({0, 0, 10, 10});
  int chunks = 0;
  sim.world.after("SendInput", [&](const sim::Call&) {
    if (++chunks == 2) sim.world.set_foreground(other);
  });
  sim.world.set_foreground(sim.game);
  EXPECT_EQ(error_of<OsError>([&] { sim.desktop.type_name("abcdefghij", sim.game_id, g.guard()); }),
            kStopped);
  EXPECT_EQ(sim.events(), typed(u"abcdefgh"));
  EXPECT_EQ(g.calls, 2);
}

TEST(DesktopTypeName, StopsWhenTheGuardSaysNoOrThrows) {
  SimDesktop sim;
  int calls = 0;
  EXPECT_EQ(error_of<OsError>([&] {
              sim.desktop.type_name("abcdefgh", sim.game_id, [&] { return ++calls < 2; });
            }),
            kStopped);
  EXPECT_EQ(sim.events(), typed(u"abcd"));
  EXPECT_EQ(error_of<ValueError>([&] {
              sim.desktop.type_name("abc", sim.game_id,
                                    []() -> bool { throw ValueError("Dialog changed."); });
            }),
            "Dialog changed.");
}

TEST(DesktopTypeName, ReleasesTheHalfSentKeyOfAPartlyAcceptedChunk) {
  struct Case {
    std::int64_t accepted;
    std::vector<std::int64_t> calls;
    std::vector<Event> delivered;
  };
  const std::vector<Event> all = typed(u"abcd");
  for (const Case& c :
       {Case{3, {8, 1}, {all[0], all[1], all[2], all[3]}},  // index 3 (b up) goes alone
        Case{1, {8, 1}, {all[0], all[1]}}, Case{4, {8}, {all[0], all[1], all[2], all[3]}},
        Case{0, {8}, {}}}) {
    SimDesktop sim;
    sim.world.fail("SendInput", {.result = c.accepted});
    EXPECT_EQ(error_of<OsError>(
                  [&] { sim.desktop.type_name("abcdefg", sim.game_id, [] { return true; }); }),
              kRejected)
        << c.accepted;
    EXPECT_EQ(sim.send_counts(), c.calls) << c.accepted;
    EXPECT_EQ(sim.events(), c.delivered) << c.accepted;
  }
}

TEST(DesktopTypeText, SendsEachUnitAsItsOwnDownAndUpAfterAStepTest) {
  SimDesktop sim;
  CountingGuard g;
  sim.desktop.type_text("42", sim.game_id, g.guard());
  EXPECT_EQ(sim.events(), typed(u"42"));
  EXPECT_EQ(sim.send_counts(), (std::vector<std::int64_t>{1, 1, 1, 1}));
  EXPECT_EQ(g.calls, 2);
  // Text is typed as given: no trimming, and the halves of a surrogate pair are tested apart.
  sim.world.clear_input_log();
  sim.desktop.type_text(" \xF0\x9F\x98\x80", sim.game_id, g.guard());
  EXPECT_EQ(sim.events(), typed(u" \U0001F600"));
  EXPECT_EQ(g.calls, 5);
}

TEST(DesktopTypeText, DoesNothingForEmptyText) {
  SimDesktop sim;
  CountingGuard g;
  sim.desktop.type_text("", sim.game_id, g.guard());
  EXPECT_EQ(sim.world.calls().size(), 0u);
  EXPECT_EQ(g.calls, 0);
}

TEST(DesktopTypeText, RefusesInvalidUtf8BeforeAnyTestOrInput) {
  SimDesktop sim;
  CountingGuard g;
  for (const char* bad : {"12\xFF", "\xC0\xAF", "\xED\xA0\x80"}) {
    EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.type_text(bad, sim.game_id, g.guard()); }),
              "Cannot type text that is not valid Unicode.");
  }
  EXPECT_EQ(sim.world.calls().size(), 0u);
  EXPECT_EQ(g.calls, 0);
}

TEST(DesktopTypeText, ReleasesAfterARejectedKeyDownAndStopsOnLostFocus) {
  SimDesktop sim;
  sim.world.fail("SendInput", {.result = 0, .skip = 2});  // the down of "2"
  EXPECT_EQ(
      error_of<OsError>([&] { sim.desktop.type_text("123", sim.game_id, [] { return true; }); }),
      kRejected);
  EXPECT_EQ(sim.events(), (std::vector<Event>{key(u'1', 4), key(u'1', 6), key(u'2', 6)}));

  SimDesktop lost;
  lost.world.set_foreground(lost.other_window({0, 0, 5, 5}));
  CountingGuard g;
  EXPECT_EQ(error_of<OsError>([&] { lost.desktop.type_text("1", lost.game_id, g.guard()); }),
            kStopped);
  EXPECT_EQ(g.calls, 0);
  EXPECT_EQ(lost.world.call_count("SendInput"), 0u);
}

}  // namespace
}  // namespace varn
