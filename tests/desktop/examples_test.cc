// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs. The simulated
// world's example (platform/sim/world.h) binds a Desktop, so it is compiled here.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/geometry.h"
#include "desktop/capture_limits.h"
#include "desktop/closure_capture.h"
#include "desktop/desktop.h"
#include "desktop/desktop_api.h"
#include "desktop/exit_hooks.h"
#include "desktop/null_desktop.h"
#include "desktop/patch_grid.h"
#include "desktop/precise_timer.h"
#include "desktop/screen_frame.h"
#include "platform/sim/world.h"
#include "platform/win32/bindings.h"
#include "platform/win32/types.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void world_example() {
  // example: platform/sim/world.h
  sim::World world;
  win32::HWND game = world.create_window({.pid = 42, .title = u"MapleStory",
                                          .rect = {100, 50, 900, 650}, .fill = {20, 40, 60}});
  world.set_foreground(game);
  Desktop desktop(world.loader());          // binds user32 and gdi32 from this world
  desktop.click({300, 200}, *desktop.foreground());
  EXPECT_EQ(world.input_log().size(), 2u);  EXPECT_EQ(world.live_dcs(), 0u);
  world.fail("SetCursorPos", {.result = 0, .last_error = 5});
  EXPECT_THROW(desktop.click({400, 200}, *desktop.foreground()), OsError);
  // end example
}

[[maybe_unused]] void capture_limits_example(int width, int height, win32::HDC screen) {
  // example: desktop/capture_limits.h
  check_capture_size(width, height);  // ValueError "Unsupported capture region."
  if (!screen) throw OsError(kScreenUnavailable);
  // end example
}

[[maybe_unused]] void closure_capture_example(Desktop& desktop, int left, int top) {
  // example: desktop/closure_capture.h
  std::unique_ptr<ClosureCapture> c = desktop.closure_capture(left, top, 300, 120);
  ScreenFrame now = c->read();   // independent of earlier reads
  c->close();                    // releases once; later closes do nothing
  // end example
}

[[maybe_unused]] void desktop_example(sim::World& world) {
  // example: desktop/desktop.h
  Desktop desktop;                       // the system's libraries (sim::World off Windows)
  Desktop in_test(world.loader());       // a given world's, in tests
  auto game = desktop.foreground();
  desktop.click({640, 400}, *game);
  // end example
}

[[maybe_unused]] void desktop_api_example(Desktop& desktop, const WindowIdentity& target,
                                          Point point, std::string_view name, const Guard& guard,
                                          int left, int top, int width, int height) {
  // example: desktop/desktop_api.h
  DesktopApi& d = desktop;   // a Desktop or a NullDesktop
  if (d.foreground() == target && d.owner(point) == target) d.click(point, target);
  if (d.offers(DesktopOperation::kTypeName)) d.type_name(name, target, guard);
  else d.type_text(name, target, guard);
  if (d.offers(DesktopOperation::kClosureCapture)) {
    std::unique_ptr<ClosureCapture> capture = d.closure_capture(left, top, width, height);
    ScreenFrame now = capture->read();
    capture->close();
  }
  // end example
}

// An object that registers one of its member functions, as the example's `this` does.
struct ExitHookUser {
  void release() {}
  void example() {
    // example: desktop/exit_hooks.h
    ExitHookRegistration hook = ExitHooks::process().add([this] { release(); });
    // at normal process exit the function runs once, unless it was taken out:
    hook = {};
    // end example
  }
};

[[maybe_unused]] void null_desktop_example(const WindowIdentity& target) {
  // example: desktop/null_desktop.h
  NullDesktop desktop;                      // the render check's window is built on it
  ScreenFrame f = desktop.frame(target);    // 100 × 100 black pixels
  desktop.click({640, 400}, target);        // does nothing
  // end example
}

[[maybe_unused]] void patch_grid_example(Desktop& desktop, int x, int y) {
  // example: desktop/patch_grid.h
  ScreenFrame f = desktop.region(x - kPatchHalfWidth, y - kPatchHalfHeight,
                                 kPatchWidth, kPatchHeight);
  PatchSample s = patch_sample(f, {kPatchHalfWidth, kPatchHalfHeight});
  // end example
}

[[maybe_unused]] void precise_timer_example(win32::Loader* loader) {
  // example: desktop/precise_timer.h
  PreciseTimer timer(nullptr, loader);  // nothing loaded yet
  bool held = timer.acquire();          // false when winmm or the request is refused
  bool given_back = timer.release();
  // end example
  (void)held;
  (void)given_back;
}

[[maybe_unused]] void screen_frame_example(int w, int h, std::vector<std::uint8_t> bytes) {
  // example: desktop/screen_frame.h
  ScreenFrame frame{w, h, bytes};   // rows top-down, 4 bytes a pixel: B, G, R, ignored
  Rgb c = frame.pixel(10, 4);       // (0, 0, 0) outside the image
  // end example
  (void)c;
}
// clang-format on
}  // namespace
}  // namespace varn
