// The game window on a simulated desktop, as the tests of the layers above the desktop use it: a
// real Desktop bound to a sim::World whose game window shows the test's picture, the changes a
// test makes to that world (focus, the window's place, held keys, covering windows, refused
// calls), and the input the game received, stamped with the fake clock. Every refusal and every
// sentence comes from the real Desktop.
//
//   FakeClock clock;
//   GameScreen screen(clock);                          // game at (100, 50)-(900, 650), in front
//   screen.show_patch({400, 300}, sample);             // patches at (400, 300) now read `sample`
//   screen.hold({16});                                 // Shift held
//   ClickSession session(screen.desktop, clock.as_clock());
//   ... run the code ...
//   EXPECT_EQ(screen.count("click"), 2);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "desktop/desktop.h"
#include "desktop/desktop_api.h"
#include "desktop/exit_hooks.h"
#include "desktop/screen_frame.h"
#include "platform/sim/world.h"
#include "support/fake_clock.h"

namespace varn::testing {

// One input the game received, as the program meant it.
struct GameInput {
  // "click" (left button down; its release is not logged), "type_name" (Unicode text sent in
  // batches of events) or "type_text" (one event a call), or the key pressed: "enter", "up",
  // "down", "ctrl", "a", "z", and "z_up" for the release of Z, the one key the program holds
  // down across steps (every other key goes up within its own operation, and is not logged).
  std::string kind;
  Point point;       // clicks: the cursor
  std::string text;  // typing, UTF-8
  double at = 0;     // fake clock time when the game received it
  friend bool operator==(const GameInput&, const GameInput&) = default;
};

class GameScreen {
 public:
  // The game window's identity (a fixed handle, so tests can name it before the world exists)
  // and its default rectangle.
  static constexpr WindowIdentity kGame{0x5150, 4242};
  static constexpr win32::RECT kRect{100, 50, 900, 650};  // 800 x 600
  // The colour of the picture where nothing is painted.
  static constexpr Rgb kBlank{20, 30, 40};

  explicit GameScreen(FakeClock& clock, win32::RECT rect = kRect, Rgb background = kBlank);
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;

  sim::World world;  // first: the desktop's bindings live in it
  ExitHooks exit_hooks;
  Desktop desktop;

  win32::HWND window() const { return game_; }
  // Where the window was made.
  WindowRect game_rect() const { return {rect_.left, rect_.top, rect_.right, rect_.bottom}; }

  // --- The picture ---
  // What the game window shows, in screen pixels (a frame of the whole screen), read afresh at
  // every grab of the screen.
  ScreenFrame picture;
  // Puts `sample` on the 48 grid points of the patch around `center` (so a patch there reads it)
  // or the blank colour back.
  void show_patch(Point center, const PatchSample& sample);
  void hide_patch(Point center);
  // Runs before every grab, so a scene can paint the picture for the clock's time.
  std::function<void()> before_grab;
  // Runs after every grab with its rectangle: a test changes the world while the program looks.
  std::function<void(const WindowRect&)> after_grab;
  // Fake seconds each grab takes.
  double grab_seconds = 0;

  // --- The world ---
  void focus_game();
  void focus_other();  // another program's window, away from the game, comes to the front
  void focus_none();
  void move_game(const WindowRect& rect);
  // A small window of another program over `point`.
  void cover(Point point);
  // Exactly these virtual keys are held.
  void hold(const std::set<int>& keys);
  // The next `count` calls of a binding function fail (SendInput: are refused).
  void fail(std::string_view function, int count = 1);

  // --- What the game received ---
  std::vector<GameInput> inputs;
  // Called after each input is logged, so a test can play the game's answer.
  std::function<void(const GameInput&)> on_input;
  int count(std::string_view kind) const;
  std::vector<double> times(std::string_view kind) const;
  std::vector<Point> clicks() const;
  // Every grab of the screen (left, top, right, bottom), oldest first, and how many were
  // `width` × `height`.
  std::vector<WindowRect> grabs() const;
  int grabs_of(int width, int height) const;
  // Captures made through Desktop::region (frames and patches are regions too), and the closure
  // capture surfaces made (their pixel sections created).
  int region_grabs() const;
  int surfaces_made() const;
  // The precise timer's outstanding 1 ms requests.
  int timer_requests() const { return world.timer_requests(1); }

 private:
  void paint(sim::Surface& content) const;
  void log(const sim::InputEvent& event);

  FakeClock& clock_;
  win32::RECT rect_;
  Rgb background_;
  win32::HWND game_{};
  win32::HWND other_{};
  std::set<int> held_;
  std::optional<std::size_t> last_unicode_call_;  // the SendInput call of the last typed unit
  std::u16string typing_;                         // the units of the typing entry being logged
};

}  // namespace varn::testing
