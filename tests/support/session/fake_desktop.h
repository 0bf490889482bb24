// A stateful DesktopApi for the session tests: one game window whose focus, rectangle, key state
// and visible dialog patches a test sets directly, and a log of every input the code under test
// sends, stamped with the fake clock. Input is refused the way the real desktop refuses it (focus
// and owner tests, the guard before each typed chunk and before Enter).
//
//   FakeClock clock;
//   FakeDesktop desktop(clock);
//   desktop.show({400, 300}, dialog_sample());   // patches at (400, 300) now read this sample
//   desktop.down.insert(16);                      // Shift held
//   desktop.store_shown = true;                   // frame() shows the player's own store
//   ... run the code ...
//   EXPECT_EQ(desktop.inputs("click"), 2);
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop_api.h"
#include "support/fake_clock.h"

namespace varn::testing {

// One input operation as the desktop received it.
struct InputEvent {
  std::string kind;  // "click", "type_name", "type_text", "enter", "pickup_down", "pickup_up"
  Point point;       // clicks only
  std::string text;  // typing only
  double at = 0;     // fake clock time when it was sent
};

class FakeDesktop : public DesktopApi {
 public:
  static constexpr WindowIdentity kGame{0x5150, 4242};
  static constexpr WindowRect kGameRect{100, 50, 900, 650};

  explicit FakeDesktop(FakeClock& clock) : clock_(clock) {}

  // --- What the test sets ---
  std::set<DesktopOperation> offered = {
      DesktopOperation::kTypeName, DesktopOperation::kSetPreciseTiming,
      DesktopOperation::kClosureCapture, DesktopOperation::kRegion};
  std::optional<WindowIdentity> front = kGame;
  WindowRect game_rect = kGameRect;
  // Owner of every point; `covered` points belong to no window.
  std::optional<WindowIdentity> point_owner = kGame;
  std::set<std::pair<int, int>> covered;
  std::set<int> down;  // virtual keys held
  // Seconds each patch capture takes on the fake clock.
  double patch_seconds = 0;
  // Failure injection: the next N calls of an operation raise its OsError.
  int failing_clicks = 0;
  int failing_pickup_presses = 0;
  int failing_pickup_releases = 0;
  int failing_rects = 0;
  // False keeps `log` empty (for measuring code that must not allocate).
  bool keep_log = true;
  // Called before each input operation takes effect (after its checks), with its kind.
  std::function<void(const std::string&)> before_input;
  // The player's own store window shows in whole-window captures (frame()), painted with the
  // reference renderer so the real recogniser finds it.
  bool store_shown = false;
  // Called as each frame() capture begins, before its checks: the test changes the desktop while
  // the code under test is looking.
  std::function<void()> during_frame;

  // Patches around `center` read `sample` until hidden; elsewhere they read blank().
  void show(Point center, PatchSample sample) { shown_[{center.x, center.y}] = std::move(sample); }
  void hide(Point center) { shown_.erase({center.x, center.y}); }
  static PatchSample blank() { return PatchSample(48, Rgb{20, 30, 40}); }

  // --- What the test reads ---
  std::vector<InputEvent> log;
  std::vector<bool> precise_timing_calls;
  int patch_calls = 0;
  // Every region() capture as (left, top, width, height), and the count of frame() captures.
  std::vector<std::array<int, 4>> regions;
  int frame_calls = 0;
  int inputs(const std::string& kind) const;
  std::vector<double> times(const std::string& kind) const;

  // --- DesktopApi ---
  bool offers(DesktopOperation operation) const override { return offered.count(operation) > 0; }
  std::optional<WindowIdentity> identity(WindowHandle hwnd) override;
  std::optional<WindowIdentity> foreground() override { return front; }
  std::string title(WindowHandle) override { return "MapleStory"; }
  WindowRect rect(WindowHandle hwnd) override;
  Point cursor() override { return {}; }
  std::optional<WindowIdentity> owner(Point point) override;
  bool pressed(int key) override { return down.count(key) > 0; }
  bool activate(const WindowIdentity& target) override { return front == target; }
  bool set_precise_timing(bool enabled) override;
  void click(Point point, const WindowIdentity& target) override;
  PatchSample patch(Point center) override;
  void type_text(std::string_view text, const WindowIdentity& target, const Guard& guard) override;
  void type_name(std::string_view text, const WindowIdentity& target, const Guard& guard) override;
  void press_enter(const WindowIdentity& target, const Guard& guard) override;
  void press_scans(const std::vector<std::uint16_t>& scans, const WindowIdentity& target,
                   const Guard& guard) override;
  void chat_key(std::string_view key, const WindowIdentity& target, const Guard& guard) override;
  void pickup_key(bool down_key, const WindowIdentity& target, const Guard& guard) override;
  ScreenFrame frame(const WindowIdentity& target) override;
  std::unique_ptr<ClosureCapture> closure_capture(int left, int top, int width,
                                                  int height) override;
  ScreenFrame region(int left, int top, int width, int height) override;

 private:
  void record(const std::string& kind, Point point = {}, std::string text = {});
  // The screen's pixels in a rectangle: shown samples on the patch grid, blank elsewhere.
  ScreenFrame paint(int left, int top, int width, int height);
  void typing(const std::string& kind, std::string_view text, const WindowIdentity& target,
              const Guard& guard, std::size_t chunk);

  FakeClock& clock_;
  std::map<std::pair<int, int>, PatchSample> shown_;
};

// A distinctive 48-colour sample (a bright feature on a dark background) and a second one that
// patch_match tells apart from it.
PatchSample dialog_sample();
PatchSample other_sample();

}  // namespace varn::testing
