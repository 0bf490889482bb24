// The stand-in game's scene of a permit run (the "scene" part, stand_in_protocol.h says what it
// shows and how it answers): the state of the game's dialogs, the frame painted from it with the
// reference renderer, and the answers to the window's input. The window procedure of
// stand_in_game.cc hands it the messages; it keeps its counts in the shared record's Scene.
//
//   Scene scene(record.scene, window, [] { SetEvent(changed); });
//   case WM_LBUTTONDOWN: scene.press(x, y);   case WM_TIMER: scene.timer(id);
//   case WM_PAINT:       scene.paint(dc);
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "desktop/screen_frame.h"
#include "support/stand_in_protocol.h"

namespace varn::stand_in {

class SceneWindow {
 public:
  SceneWindow(Scene& shared, HWND window, std::function<void()> publish);

  // Everything back to the start and the script loaded from `shared` (kCmdScene).
  void start_over();
  // Shows the name dialog or the popup at once, or hides both (kCmdShow).
  void show(std::uint32_t which);

  void press(int x, int y);      // WM_LBUTTONDOWN, client coordinates
  void key_down(unsigned scan);  // WM_KEYDOWN
  void character(wchar_t unit);  // WM_CHAR
  void timer(UINT_PTR id);       // WM_TIMER of one of the scene's latencies
  void paint(HDC dc) const;      // WM_PAINT: the frame as it stands

 private:
  enum Pending : UINT_PTR { kNameDue = 1, kPopupDue, kStoreDue, kPopupCloseDue };

  void schedule(Pending what, unsigned after_ms);
  bool answer_pending() const { return pending_ != 0; }
  void dismiss_popup();
  void submit_name();
  // Paints the frame anew from the state and has the window show it.
  void redraw();
  void set_showing(std::uint32_t bits);

  Scene& shared_;
  HWND window_;
  std::function<void()> publish_;
  ScreenFrame frame_;
  std::uint32_t showing_ = 0;
  unsigned pending_ = 0;  // bit (1 << Pending) per timer that runs
  bool popup_closing_ = false;
  int next_answer_ = 0;
  std::optional<ULONGLONG> last_permit_press_;  // the first press of a possible double-click
  std::u16string field_;                        // the name field's text
};

}  // namespace varn::stand_in
