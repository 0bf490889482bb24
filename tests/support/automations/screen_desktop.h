// A DesktopApi backed by one screen image, for the store automations' tests: captures, patches
// and closure surfaces read the pixels a test paints, and input is checked the way the real
// desktop checks it and written to a log stamped with the fake clock.
//
//   FakeClock clock;
//   ScreenDesktop desktop(clock);
//   fill_rect(desktop.screen, 500, 300, 560, 320, {240, 150, 40});   // paint the game
//   desktop.on_input = [&](const ScreenInput& in) { if (in.kind == "click") ...; };
//   ... run the worker ...
//   EXPECT_EQ(desktop.inputs("click"), 1);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/desktop_api.h"
#include "support/fake_clock.h"

namespace varn::testing {

// One input the desktop accepted.
struct ScreenInput {
  std::string kind;  // "click" or "enter"
  Point point;       // clicks only
  double at = 0;     // fake clock time
};

class ScreenDesktop : public DesktopApi {
 public:
  static constexpr WindowIdentity kGame{0x7A10, 5150};
  static constexpr WindowRect kGameRect{100, 50, 1466, 818};

  explicit ScreenDesktop(FakeClock& clock, int width = 1920, int height = 1080);

  // --- What the test sets ---
  ScreenFrame screen;
  std::set<DesktopOperation> offered = {
      DesktopOperation::kTypeName, DesktopOperation::kSetPreciseTiming,
      DesktopOperation::kClosureCapture, DesktopOperation::kRegion};
  std::optional<WindowIdentity> front = kGame;
  WindowRect game_rect = kGameRect;
  std::optional<WindowIdentity> point_owner = kGame;  // the owner of every point
  std::set<int> down;                                 // virtual keys held
  double capture_seconds = 0;                         // fake seconds each screen grab takes
  int failing_surface_creations = 0;  // the next N closure_capture calls raise an OsError
  int failing_surface_reads = 0;      // the next N surface reads fail (and close the surface)
  // Called before every grab of the screen (region, patch, frame, surface read), so a scene can
  // paint what the game shows at the clock's time.
  std::function<void()> before_grab;
  // Called after every grab with its rectangle (left, top, right, bottom).
  std::function<void(const WindowRect&)> on_grab;
  // Called after each accepted input, so a test can play the game's reaction.
  std::function<void(const ScreenInput&)> on_input;

  // --- What the test reads ---
  std::vector<ScreenInput> log;
  int inputs(const std::string& kind) const;
  int region_calls = 0;
  int frame_calls = 0;
  int surfaces_made = 0;
  int surfaces_closed = 0;
  int surface_reads = 0;
  std::vector<WindowRect> surface_rects;  // the rectangle of each surface made
  int open_surfaces() const { return surfaces_made - surfaces_closed; }

  // --- DesktopApi ---
  bool offers(DesktopOperation operation) const override { return offered.count(operation) > 0; }
  std::optional<WindowIdentity> identity(WindowHandle hwnd) override;
  std::optional<WindowIdentity> foreground() override { return front; }
  std::string title(WindowHandle) override { return "MapleStory"; }
  WindowRect rect(WindowHandle hwnd) override;
  Point cursor() override { return {}; }
  std::optional<WindowIdentity> owner(Point) override { return point_owner; }
  bool pressed(int key) override { return down.count(key) > 0; }
  bool activate(const WindowIdentity& target) override { return front == target; }
  bool set_precise_timing(bool enabled) override { return enabled; }
  void click(Point point, const WindowIdentity& target) override;
  PatchSample patch(Point center) override;
  void type_text(std::string_view, const WindowIdentity&, const Guard&) override;
  void type_name(std::string_view, const WindowIdentity&, const Guard&) override;
  void press_enter(const WindowIdentity& target, const Guard& guard) override;
  void press_scans(const std::vector<std::uint16_t>&, const WindowIdentity&, const Guard&) override;
  void chat_key(std::string_view, const WindowIdentity&, const Guard&) override;
  void pickup_key(bool, const WindowIdentity&, const Guard&) override;
  ScreenFrame frame(const WindowIdentity& target) override;
  std::unique_ptr<ClosureCapture> closure_capture(int left, int top, int width,
                                                  int height) override;
  ScreenFrame region(int left, int top, int width, int height) override;

  // The screen's pixels in a rectangle, black outside the screen; advances the clock by
  // capture_seconds and calls on_grab.
  ScreenFrame grab(int left, int top, int width, int height);

 private:
  void accept(const std::string& kind, Point point = {});

  FakeClock& clock_;
};

}  // namespace varn::testing
