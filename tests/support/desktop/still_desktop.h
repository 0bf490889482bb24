// A DesktopApi that answers as one unmoving game window in front, owning every point, with no key
// held, and takes every input without doing anything: for measuring the layers above the desktop
// (their allocations, their benchmarks) without the desktop's own cost. It has no refusals and no
// sentences of its own, so it cannot drift from the real Desktop; every test of behaviour runs on
// the real Desktop over a sim::World (GameScreen).
//
//   StillDesktop desktop;
//   ClickSession session(desktop, clock.as_clock());
//   session.start(Target(StillDesktop::kGame, {300, 400}, StillDesktop::kGameRect), 20, 120);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/desktop_api.h"
#include "desktop/patch_grid.h"

namespace varn::testing {

class StillDesktop final : public DesktopApi {
 public:
  static constexpr WindowIdentity kGame{0x5150, 4242};
  static constexpr WindowRect kGameRect{100, 50, 900, 650};

  bool offers(DesktopOperation) const override { return true; }
  std::optional<WindowIdentity> identity(WindowHandle) override { return kGame; }
  std::optional<WindowIdentity> foreground() override { return kGame; }
  std::string title(WindowHandle) override { return {}; }
  WindowRect rect(WindowHandle) override { return kGameRect; }
  Point cursor() override { return {}; }
  std::optional<WindowIdentity> owner(Point) override { return kGame; }
  bool pressed(int) override { return false; }
  bool activate(const WindowIdentity&) override { return true; }
  bool set_precise_timing(bool) override { return true; }
  void click(Point, const WindowIdentity&) override {}
  // The same dark colour everywhere.
  PatchSample patch(Point) override { return PatchSample(kPatchColours, Rgb{20, 30, 40}); }
  void type_text(std::string_view, const WindowIdentity&, const Guard&) override {}
  void type_name(std::string_view, const WindowIdentity&, const Guard&) override {}
  void press_enter(const WindowIdentity&, const Guard&) override {}
  void press_scans(const std::vector<std::uint16_t>&, const WindowIdentity&,
                   const Guard&) override {}
  void chat_key(std::string_view, const WindowIdentity&, const Guard&) override {}
  void pickup_key(bool, const WindowIdentity&, const Guard&) override {}
  ScreenFrame frame(const WindowIdentity&) override {
    return dark(kGameRect.width(), kGameRect.height());
  }
  // A surface whose reads are dark frames of its size.
  std::unique_ptr<ClosureCapture> closure_capture(int, int, int width, int height) override {
    return std::make_unique<Capture>(width, height);
  }
  ScreenFrame region(int, int, int width, int height) override { return dark(width, height); }

 private:
  class Capture final : public ClosureCapture {
   public:
    Capture(int width, int height) : width_(width), height_(height) {}
    ScreenFrame read() override { return dark(width_, height_); }
    void close() override {}

   private:
    int width_;
    int height_;
  };

  static ScreenFrame dark(int width, int height) {
    ScreenFrame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    return frame;
  }
};

}  // namespace varn::testing
