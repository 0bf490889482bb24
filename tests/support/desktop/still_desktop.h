// A DesktopApi that answers as one unmoving game window in front, owning every point, with the keys
// in `down` held (none unless a test puts some there), black pixels, and takes every input without
// doing anything (the NullDesktop otherwise): for measuring the layers above the desktop (their
// allocations, their benchmarks) without the desktop's own cost. It has no refusals and no
// sentences of its own, so it cannot drift from the real Desktop; every test of behaviour runs on
// the real Desktop over a sim::World (GameScreen).
//
//   StillDesktop desktop;
//   ClickSession session(desktop, clock.as_clock());
//   session.start(Target(StillDesktop::kGame, {300, 400}, StillDesktop::kGameRect), 20, 120);
#pragma once

#include <optional>
#include <set>

#include "desktop/desktop_api.h"
#include "desktop/null_desktop.h"

namespace varn::testing {

class StillDesktop final : public NullDesktop {
 public:
  static constexpr WindowIdentity kGame{0x5150, 4242};
  static constexpr WindowRect kGameRect{100, 50, 900, 650};

  std::optional<WindowIdentity> identity(WindowHandle) override { return kGame; }
  std::optional<WindowIdentity> foreground() override { return kGame; }
  WindowRect rect(WindowHandle) override { return kGameRect; }
  std::optional<WindowIdentity> owner(Point) override { return kGame; }
  bool activate(const WindowIdentity&) override { return true; }
  bool pressed(int key) override { return down.count(key) != 0; }

  std::set<int> down;
};

}  // namespace varn::testing
