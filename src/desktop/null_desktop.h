// A desktop that accepts every operation and touches neither the screen nor the input: the hidden
// render check builds the whole window on it. Queries give inert answers (no window, nothing
// pressed, black pixels); input operations return without doing anything.
//
//   NullDesktop desktop;                      // the render check's window is built on it
//   ScreenFrame f = desktop.frame(target);    // 100 × 100 black pixels
//   desktop.click({640, 400}, target);        // does nothing
#pragma once

#include "desktop/desktop_api.h"

namespace varn {

// Not final: the tests of the layers above derive a desktop from it that answers as an unmoving
// game window in front (tests/support/desktop/still_desktop.h).
class NullDesktop : public DesktopApi {
 public:
  // Every optional operation is offered, so callers take their usual path.
  bool offers(DesktopOperation) const override { return true; }

  std::optional<WindowIdentity> identity(WindowHandle) override { return std::nullopt; }
  std::optional<WindowIdentity> foreground() override { return std::nullopt; }
  std::string title(WindowHandle) override { return {}; }
  WindowRect rect(WindowHandle) override { return {}; }
  Point cursor() override { return {}; }
  std::optional<WindowIdentity> owner(Point) override { return std::nullopt; }
  bool pressed(int) override { return false; }
  bool activate(const WindowIdentity&) override { return false; }
  bool set_precise_timing(bool) override { return true; }
  void click(Point, const WindowIdentity&) override {}
  PatchSample patch(Point center) override;
  void type_text(std::string_view, const WindowIdentity&, const Guard&) override {}
  void type_name(std::string_view, const WindowIdentity&, const Guard&) override {}
  void press_enter(const WindowIdentity&, const Guard&) override {}
  void press_scans(const std::vector<std::uint16_t>&, const WindowIdentity&,
                   const Guard&) override {}
  void chat_key(std::string_view, const WindowIdentity&, const Guard&) override {}
  void pickup_key(bool, const WindowIdentity&, const Guard&) override {}
  // A black frame of the smallest window size that dialog detection takes (100 × 100).
  ScreenFrame frame(const WindowIdentity&) override;
  // A surface whose reads are black frames of its size. The size is checked as on the real
  // desktop: a frame of 0 or of more than 4096 × 2304 pixels cannot be made.
  std::unique_ptr<ClosureCapture> closure_capture(int left, int top, int width,
                                                  int height) override;
  // A black frame of the size asked for, checked as on the real desktop.
  ScreenFrame region(int left, int top, int width, int height) override;
};

}  // namespace varn
