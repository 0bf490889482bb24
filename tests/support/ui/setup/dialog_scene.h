// A game window on a sim::World that shows what a test puts in it: the store-name dialog, the
// failure popup or the close-store confirmation, drawn by the reference renderer at
// window-relative places on a plain background, so the real recognisers and patch reads see them.
// The window can be moved, resized, closed and replaced, and other windows put over it.
//
//   sim::World world;
//   DialogScene scene(world);                    // (100, 50)-(900, 650), in front
//   scene.show(ShopDialog::kName);
//   world.set_cursor(to_win32(scene.header_centre(ShopDialog::kName)));
//   scene.move_by(40, -10);                      // the dialogs move with the window
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "core/geometry.h"
#include "desktop/screen_frame.h"
#include "platform/sim/world.h"
#include "reference/reference_renderer.h"
#include "settings/target.h"

namespace varn::test {

using reference::ShopDialog;

inline win32::POINT to_win32(Point p) { return {p.x, p.y}; }
inline win32::RECT to_win32(const WindowRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class DialogScene {
 public:
  static constexpr std::uint32_t kPid = 4242;
  static constexpr WindowRect kRect{100, 50, 900, 650};  // 800 x 600
  static constexpr Rgb kBackground{24, 28, 36};
  // Where the game puts the dialogs in its window.
  static constexpr Point kDialogAt{141, 150};
  // The permit in the Cash inventory, window-relative.
  static constexpr Point kPermitAt{620, 440};

  // Creates the window in front with the cursor parked outside it.
  explicit DialogScene(sim::World& world, WindowRect rect = kRect);

  win32::HWND window() const { return window_; }
  WindowIdentity identity() const { return {window_.value, pid_}; }
  WindowRect rect() const;  // where the window is now
  // A permit target as the permit capture takes it now.
  Target target() const;
  // A point of the window's plain background, on the screen.
  Point plain_point() const;

  // Shows (or moves) a dialog with its top-left corner at the window point `at`.
  void show(ShopDialog kind, Point at = kDialogAt);
  void hide(ShopDialog kind);
  // The parts of a shown dialog on the screen now, and the centre of its header text.
  reference::ShopDialogLayout layout(ShopDialog kind) const;
  Point header_centre(ShopDialog kind) const;

  // Paints over the dialogs (window pixels), for looks of other game parts; repaint() after
  // changing it.
  std::function<void(ScreenFrame&)> overpaint;
  void repaint();

  void move_by(int dx, int dy);
  void resize_by(int dw, int dh);
  void close();
  // Closes the window and opens another process's window under the same handle, same rect.
  void replace_by_new_process(std::uint32_t pid = kPid + 1);

 private:
  void create(WindowRect rect, win32::HWND handle);
  void paint(sim::Surface& content) const;

  sim::World& world_;
  win32::HWND window_{};
  std::uint32_t pid_ = kPid;
  std::map<ShopDialog, Point> shown_;
};

}  // namespace varn::test
