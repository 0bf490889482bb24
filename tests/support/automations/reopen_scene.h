// A small game for the close-and-reopen tests, painted with the reference renderer into a
// GameScreen's picture: the player's own store window, which a click on Close Store answers with
// the close-store confirmation, and the confirmation, which its OK button or Enter answers by
// closing, the store window leaving a moment later. The screen is repainted before every grab
// for the fake clock's time, so the recognisers see the game as it is at that moment.
//
//   ReopenScene scene(screen, clock);
//   StorePoints store = scene.store_points();        // recognised on screen, as the window does
//   CloseReopen worker(screen.desktop, target, store, keys, clock.as_clock());
//   while (!worker.tick()) clock.advance(0.001);
//   EXPECT_TRUE(scene.confirmed_at);
#pragma once

#include <optional>

#include "automations/close_reopen.h"
#include "reference/reference_renderer.h"
#include "support/desktop/game_screen.h"
#include "support/fake_clock.h"

namespace varn::testing {

class ReopenScene {
 public:
  ReopenScene(GameScreen& screen, FakeClock& clock);

  // --- What the test sets (before the first grab) ---
  Point store_at{820, 420};     // top-left of the store window, screen pixels
  Point message_at{620, 330};   // top-left of the close-store confirmation
  double message_delay = 0.05;  // from the Close Store click until the message shows
  double leave_delay = 0.012;   // from the confirmation until the store window is gone
  bool message_shows = true;

  // --- What happened ---
  std::optional<double> close_clicked_at;
  std::optional<double> confirmed_at;  // the OK click or the Enter that the game took

  bool store_visible() const;
  bool message_visible() const;

  // The store's Close Store and Sold Items points as the window finds them: detect_owner_store on
  // the game window's frame, plus the window's left and top.
  StorePoints store_points();
  // Where the message's parts are painted, screen pixels.
  reference::ShopDialogLayout message_layout() const;

  // Repaints the game window for the clock's time (done before every grab).
  void paint();

 private:
  void on_input(const GameInput& input);

  GameScreen& screen_;
  FakeClock& clock_;
  std::optional<std::pair<bool, bool>> painted_;  // (store, message) of the last paint
};

}  // namespace varn::testing
