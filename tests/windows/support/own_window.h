// A plain top-level window of the test process itself: another program's window for the Win32
// tests (one in front of the game, one lying over part of it, one that has closed).
//
//   OwnWindow cover({300, 200, 400, 260}, L"cover", OwnWindow::kTopmostNoActivate);
//   desktop.owner({350, 230});   // the cover's identity, not the game's
#pragma once

#include <cstdint>
#include <string>

#include "core/geometry.h"

namespace varn::testing {

class OwnWindow {
 public:
  enum Kind {
    kNormal,             // an ordinary window; shown and activated
    kTopmostNoActivate,  // always on top, shown without taking the focus
  };

  OwnWindow(WindowRect screen_rect, const std::wstring& title, Kind kind = kNormal);
  ~OwnWindow() { destroy(); }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;

  std::uintptr_t handle() const { return handle_; }
  WindowIdentity identity() const;
  // Destroys the window; its handle stays readable for tests of a closed window.
  void destroy();

 private:
  std::uintptr_t handle_ = 0;
  bool alive_ = false;
};

}  // namespace varn::testing
