// The real desktop: every DesktopApi operation on the user32 and gdi32 bindings, plus the 1 ms
// timer request. One per process; it binds its libraries when it is made and asks the system
// afresh on every call (nothing is cached, so a closed or covered window shows at once).
//
//   Desktop desktop;                       // the system's libraries (sim::World off Windows)
//   Desktop in_test(world.loader());       // a given world's, in tests
//   auto game = desktop.foreground();
//   desktop.click({640, 400}, *game);
//
// Input goes out by scan code or as UTF-16 units, never by virtual-key code, one SendInput call
// per event (a store-name chunk is one call), each result compared with the count passed.
#pragma once

#include <memory>

#include "desktop/desktop_api.h"
#include "desktop/exit_hooks.h"
#include "desktop/precise_timer.h"
#include "platform/win32/bindings.h"

namespace varn {

class Desktop final : public DesktopApi {
 public:
  // Binds from the system's loader. OsError when user32 or gdi32 (or one of their functions)
  // cannot be had.
  Desktop();
  // Binds from `loader`, which must outlive the desktop; the timer's exit release goes into
  // `exit_hooks`.
  explicit Desktop(win32::Loader& loader, ExitHooks& exit_hooks = ExitHooks::process());
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Every operation is offered.
  bool offers(DesktopOperation operation) const override;

  std::optional<WindowIdentity> identity(WindowHandle hwnd) override;
  std::optional<WindowIdentity> foreground() override;
  std::string title(WindowHandle hwnd) override;
  WindowRect rect(WindowHandle hwnd) override;
  Point cursor() override;
  std::optional<WindowIdentity> owner(Point point) override;
  bool pressed(int key) override;
  bool activate(const WindowIdentity& target) override;
  bool set_precise_timing(bool enabled) override;
  void click(Point point, const WindowIdentity& target) override;
  PatchSample patch(Point center) override;
  void type_text(std::string_view text, const WindowIdentity& target, const Guard& guard) override;
  void type_name(std::string_view text, const WindowIdentity& target, const Guard& guard) override;
  void press_enter(const WindowIdentity& target, const Guard& guard) override;
  void press_scans(const std::vector<std::uint16_t>& scans, const WindowIdentity& target,
                   const Guard& guard) override;
  void chat_key(std::string_view key, const WindowIdentity& target, const Guard& guard) override;
  void pickup_key(bool down, const WindowIdentity& target, const Guard& guard) override;
  ScreenFrame frame(const WindowIdentity& target) override;
  // A WindowsClosureCapture on this desktop; the desktop must outlive it.
  std::unique_ptr<ClosureCapture> closure_capture(int left, int top, int width,
                                                  int height) override;
  ScreenFrame region(int left, int top, int width, int height) override;

  PreciseTimer& precise_timer() { return precise_timer_; }
  win32::User32& api() { return *api_; }
  win32::Gdi32& gdi() { return *gdi_; }

 private:
  // foreground() is `target` and then guard() is true; else OsError(stopped).
  void step_test(const WindowIdentity& target, const Guard& guard, const char* stopped);
  // The click's window check: `target` is in front and owns `point`.
  void check_click_window(Point point, const WindowIdentity& target);
  // One SendInput call with one record; true when Windows took it.
  bool send_one(const win32::Input& input);
  // `down`, then `up` whatever became of `down`; a rejection is OsError(rejected), and the up's
  // error wins over the down's.
  void send_down_up(const win32::Input& down, const win32::Input& up, const char* rejected);

  PreciseTimer precise_timer_;  // made first; makes no system call
  std::shared_ptr<win32::User32> api_;
  std::shared_ptr<win32::Gdi32> gdi_;
};

// Its stop and refusal texts: the window shows them, and the diagnostic codes are read from them.
namespace desktop_text {
inline constexpr const char* kGameClosed = "Captured game window closed. Capture the permit again.";
inline constexpr const char* kClickCovered = "Game lost focus or the click position is covered.";
inline constexpr const char* kMouseRejected =
    "Windows rejected mouse input. If MapleStory runs as administrator, restart Varnlo as "
    "administrator too.";
inline constexpr const char* kTextNotUnicode = "Cannot type text that is not valid Unicode.";
inline constexpr const char* kTypingStopped =
    "Typing stopped: dialog changed, emergency stop, or game lost focus.";
inline constexpr const char* kTypingRejected =
    "Windows rejected store-name typing. Stop and enter the name manually.";
inline constexpr const char* kEnterStopped =
    "Enter stopped: game lost focus or the recognized dialog changed.";
inline constexpr const char* kEnterRejected =
    "Windows rejected Enter. Stop and confirm the dialog manually.";
inline constexpr const char* kKeyboardStopped =
    "Keyboard action stopped: game focus or target changed.";
inline constexpr const char* kKeyboardRejected =
    "Windows rejected keyboard input. Check game and app elevation.";
inline constexpr const char* kChatKeyUnsupported = "Unsupported chat key.";
inline constexpr const char* kChatStopped = "Chat stopped: game focus or target changed.";
inline constexpr const char* kChatRejected = "Windows rejected chat key input.";
inline constexpr const char* kPickupStopped = "Pickup stopped: game focus or target changed.";
inline constexpr const char* kPickupRejected = "Windows rejected pickup key input.";
inline constexpr const char* kFrameUnfocused =
    "Focus the captured game before detecting its dialog.";
inline constexpr const char* kFrameSize = "Unsupported game window size for dialog detection.";
inline constexpr const char* kFrameFocusLost = "Game lost focus during detection. Try again.";
}  // namespace desktop_text

}  // namespace varn
