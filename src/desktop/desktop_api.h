// The desktop as the run objects, the settings' shortcut checks and the window's flows see it: the
// game window's identity, focus and rectangle, the cursor and key state, one-shot and persistent
// screen captures, and guarded mouse and keyboard input. `Desktop` (desktop.h) is the real one,
// `NullDesktop` (null_desktop.h) the one that touches nothing. Callers hold a DesktopApi& and never
// the concrete type.
//
//   DesktopApi& d = desktop;   // a Desktop or a NullDesktop
//   if (d.foreground() == target && d.owner(point) == target) d.click(point, target);
//   if (d.offers(DesktopOperation::kTypeName)) d.type_name(name, target, guard);
//   else d.type_text(name, target, guard);
//   if (d.offers(DesktopOperation::kClosureCapture)) {
//     std::unique_ptr<ClosureCapture> capture = d.closure_capture(left, top, width, height);
//     ScreenFrame now = capture->read();
//     capture->close();
//   }
//
// Conventions of every operation:
// - Points and rectangles are physical screen pixels; frame points are relative to the capture.
// - Refusals are varn::ValueError (a bad argument or a changed window) or varn::OsError (the system
//   refused), whose what() is the sentence to show the player.
// - A keyboard operation runs its step test (the foreground window is `target`, then `guard()` is
//   true) before every key-down; an error that `guard` throws passes through unchanged. A key that
//   went down is released even after a failure.
// - Everything runs on the user-interface thread; nothing here locks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "desktop/screen_frame.h"

namespace varn {

// A window handle exactly as the system gave it; 0 is "no window".
using WindowHandle = std::uintptr_t;

// Called without arguments between input steps; false stops the input.
using Guard = std::function<bool()>;

// 48 colours on the patch grid around a point (see patch_grid.h): 4 rows of 12, top row first.
using PatchSample = std::vector<Rgb>;

// A capture surface for one fixed screen rectangle, made once and read many times. It belongs to
// whoever asked for it and is bound to the thread that made it.
class ClosureCapture {
 public:
  virtual ~ClosureCapture() = default;

  // A new frame of the rectangle's current pixels. OsError "Closure capture is closed." after
  // close(), "Closure capture must stay on its creating thread." on another thread; a failure of
  // the capture itself closes the surface before the OsError leaves.
  virtual ScreenFrame read() = 0;

  // Releases the surface once; later calls do nothing. OsError "Closure capture must close on its
  // creating thread." when an open surface is closed on another thread (it then stays open).
  virtual void close() = 0;
};

// The operations a desktop may lack. Callers test them with offers() and fall back as noted.
enum class DesktopOperation {
  kTypeName,          // fall back to type_text
  kSetPreciseTiming,  // run without the 1 ms timer request
  kClosureCapture,    // use one-shot region captures
  kRegion,            // no one-shot rectangle captures (patch samples come from patch or frame)
};

class DesktopApi {
 public:
  virtual ~DesktopApi() = default;

  // Whether this desktop offers an optional operation. The others are always offered.
  virtual bool offers(DesktopOperation operation) const = 0;

  // --- Window queries ---

  // (handle, pid) of a live window; none for the null handle, a closed window or a window without
  // an owning thread. Never fails.
  virtual std::optional<WindowIdentity> identity(WindowHandle hwnd) = 0;
  // Identity of the window in front; none when no window has the focus. Never fails.
  virtual std::optional<WindowIdentity> foreground() = 0;
  // The window's text as UTF-8, cut to 511 UTF-16 units; empty when unreadable. Never fails.
  virtual std::string title(WindowHandle hwnd) = 0;
  // Outer rectangle as GetWindowRect gives it. OsError "Cannot read game window bounds.".
  virtual WindowRect rect(WindowHandle hwnd) = 0;
  // OsError "Cannot read cursor.".
  virtual Point cursor() = 0;
  // Identity of the top-level window under a screen point, or none. Never fails.
  virtual std::optional<WindowIdentity> owner(Point point) = 0;
  // True while the virtual key `key` is held down. Never fails.
  virtual bool pressed(int key) = 0;
  // Restores and raises the captured window; true when it is in front afterwards. ValueError
  // "Captured game window closed. Capture the permit again." when `target` no longer exists.
  virtual bool activate(const WindowIdentity& target) = 0;

  // --- Precise timing (optional) ---

  // true asks for 1 ms timer resolution and returns whether the request is held afterwards; false
  // gives it back and returns whether it is no longer held. Never fails.
  virtual bool set_precise_timing(bool enabled) = 0;

  // --- Mouse ---

  // One guarded left click at a screen point in the window `target`. OsError on any failure.
  virtual void click(Point point, const WindowIdentity& target) = 0;

  // --- Captures ---

  // The 48-colour patch sample around a screen point. The errors of region().
  virtual PatchSample patch(Point center) = 0;

  // --- Keyboard ---

  // Types `text` (UTF-8) one UTF-16 unit at a time. ValueError for text that is not valid UTF-8,
  // before any test or input; empty text does nothing.
  virtual void type_text(std::string_view text, const WindowIdentity& target,
                         const Guard& guard) = 0;
  // (optional) Types the store name (checked and trimmed by name_text, ValueError "Enter a store
  // name with 1–40 visible characters.") in chunks of 4 characters.
  virtual void type_name(std::string_view text, const WindowIdentity& target,
                         const Guard& guard) = 0;
  virtual void press_enter(const WindowIdentity& target, const Guard& guard) = 0;
  // A chord of scan codes: down in the given order, up in reverse order.
  virtual void press_scans(const std::vector<std::uint16_t>& scans, const WindowIdentity& target,
                           const Guard& guard) = 0;
  // `key` is "enter", "up" or "down"; ValueError "Unsupported chat key." otherwise.
  virtual void chat_key(std::string_view key, const WindowIdentity& target, const Guard& guard) = 0;
  // Z down (tested) or Z up (sent without the step test).
  virtual void pickup_key(bool down, const WindowIdentity& target, const Guard& guard) = 0;

  // --- Captures ---

  // The whole outer rectangle of `target`, only while it is in front before and after the copy.
  // ValueError "Focus the captured game before detecting its dialog.", "Unsupported game window
  // size for dialog detection." (100–4096 × 100–2304), "Game lost focus during detection. Try
  // again."; the errors of rect() and region().
  virtual ScreenFrame frame(const WindowIdentity& target) = 0;
  // (optional) A persistent capture surface of a screen rectangle. ValueError "Unsupported capture
  // region." unless 1 ≤ width ≤ 4096 and 1 ≤ height ≤ 2304; OsError when the surface cannot be
  // made (then nothing is held).
  virtual std::unique_ptr<ClosureCapture> closure_capture(int left, int top, int width,
                                                          int height) = 0;
  // (optional) One capture of a screen rectangle; (left, top) is frame point (0, 0) and is not
  // clipped. ValueError "Unsupported capture region." unless 1 ≤ width ≤ 4096 and
  // 1 ≤ height ≤ 2304; OsError when the system fails.
  virtual ScreenFrame region(int left, int top, int width, int height) = 0;
};

}  // namespace varn
