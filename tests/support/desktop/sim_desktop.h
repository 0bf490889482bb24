// A simulated desktop with the game in front, and a Desktop bound to it, for the desktop layer's
// tests. Also a compact view of the input log, so tests can compare whole event sequences, the
// sentence an operation fails with, and a painter whose pixels name their position.
//
//   SimDesktop sim;                           // game at (100, 50)-(900, 650), in front
//   sim.desktop.click({300, 200}, sim.game_id);
//   EXPECT_EQ(sim.events(), (std::vector<Event>{mouse(2), mouse(4)}));
//   EXPECT_EQ(error_of<OsError>([&] { sim.desktop.cursor(); }), "Cannot read cursor.");
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"

namespace varn::testing {

// One delivered input event: a mouse record (type 0, flags) or a keyboard record (type 1, scan,
// flags). Every other field of a record must be zero; `clean` says whether it was.
struct Event {
  win32::DWORD type = 0;
  win32::WORD scan = 0;
  win32::DWORD flags = 0;
  friend bool operator==(const Event&, const Event&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << (e.type == win32::INPUT_MOUSE ? "mouse(" : "key(") << e.scan << ", " << e.flags
               << ")";
  }
};

inline Event mouse(win32::DWORD flags) { return {win32::INPUT_MOUSE, 0, flags}; }
inline Event key(win32::WORD scan, win32::DWORD flags) {
  return {win32::INPUT_KEYBOARD, scan, flags};
}

// An accepted SendInput record the program built: only type, scan and flags may be non-zero.
inline bool clean(const win32::Input& input) {
  if (input.type == win32::INPUT_MOUSE) {
    const win32::Mouse& m = input.payload.mouse;
    return m.dx == 0 && m.dy == 0 && m.data == 0 && m.time == 0 && m.extra == 0;
  }
  const win32::Keyboard& k = input.payload.keyboard;
  return k.vk == 0 && k.time == 0 && k.extra == 0;
}

// The sentence of the `E` that `action` throws, or "(no error)". Any other exception escapes, so
// a wrong error kind fails the test.
template <class E>
std::string error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "(no error)";
}

// A guard that counts its calls and answers `answer`.
struct CountingGuard {
  int calls = 0;
  bool answer = true;
  Guard guard() {
    return [this] {
      ++calls;
      return answer;
    };
  }
};

// The colour paint_positions gives the window pixel (x, y): red and green are the low bytes of
// x and y, blue packs their high bits, so every pixel of a window up to 4096 x 4096 differs.
inline Rgb position_colour(int x, int y) { return {x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)}; }

// A painter that colours each pixel of a window with position_colour of its window-relative point.
inline void paint_positions(sim::Surface& content) {
  for (int y = 0; y < content.height; ++y) {
    for (int x = 0; x < content.width; ++x) content.set(x, y, position_colour(x, y));
  }
}

// The frame holds exactly what the world shows at (left, top), rows top-down (the fourth byte
// aside).
inline void expect_shows(const sim::World& world, const ScreenFrame& f, int left, int top) {
  const sim::Surface shown = world.snapshot({left, top, left + f.width, top + f.height});
  ASSERT_EQ(f.bgra.size(), std::size_t(f.width) * f.height * 4);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      if (f.pixel(x, y) != shown.at(x, y)) {
        ADD_FAILURE() << "pixel " << x << "," << y;
        return;
      }
    }
  }
}

struct SimDesktop {
  static constexpr std::uint32_t kGamePid = 4242;
  static constexpr win32::RECT kGameRect{100, 50, 900, 650};

  sim::World world;
  win32::HWND game;
  WindowIdentity game_id;
  ExitHooks exit_hooks;
  Desktop desktop;

  SimDesktop()
      : game(world.create_window(
            {.pid = kGamePid, .title = u"MapleStory", .rect = kGameRect, .fill = {20, 40, 60}})),
        game_id{game.value, kGamePid},
        desktop(world.loader(), exit_hooks) {
    world.set_foreground(game);
    world.set_cursor({0, 0});
    world.clear_calls();
  }

  // A top-level window of another program, created on top.
  win32::HWND other_window(win32::RECT rect, std::uint32_t pid = 777) {
    return world.create_window(
        {.pid = pid, .title = u"Notepad", .rect = rect, .fill = {200, 0, 0}});
  }

  std::vector<Event> events() const {
    std::vector<Event> out;
    for (const sim::InputEvent& e : world.input_log()) {
      EXPECT_TRUE(clean(e.input)) << "a record with fields the program never sets";
      if (e.input.type == win32::INPUT_MOUSE) {
        out.push_back(mouse(e.input.payload.mouse.flags));
      } else {
        out.push_back(key(e.input.payload.keyboard.scan, e.input.payload.keyboard.flags));
      }
    }
    return out;
  }

  // The counts passed to each SendInput call, in order.
  std::vector<std::int64_t> send_counts() const {
    std::vector<std::int64_t> out;
    for (const sim::Call& c : world.calls("SendInput")) out.push_back(c.args.at(0));
    return out;
  }

  // The names of every binding call since the last clear_calls, in order.
  std::vector<std::string> call_names() const {
    std::vector<std::string> out;
    for (const sim::Call& c : world.calls()) out.push_back(c.function);
    return out;
  }

  // No GDI object or DC left behind and nothing misused.
  void expect_clean_gdi() const {
    EXPECT_EQ(world.live_dcs(), 0u);
    EXPECT_EQ(world.live_objects(), 0u);
    EXPECT_EQ(world.misuses(), std::vector<std::string>{});
  }
};

}  // namespace varn::testing
