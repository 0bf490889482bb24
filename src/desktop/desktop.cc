#include "desktop/desktop.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

#include "core/error.h"
#include "core/name_text.h"
#include "core/unicode.h"
#include "desktop/capture_limits.h"
#include "desktop/closure_capture.h"
#include "desktop/patch_grid.h"

namespace varn {
namespace {

using namespace desktop_text;

using win32::HBITMAP;
using win32::HDC;
using win32::HGDIOBJ;
using win32::HWND;
using win32::Input;

constexpr int kInputSize = static_cast<int>(sizeof(Input));

constexpr const char* kBoundsUnreadable = "Cannot read game window bounds.";
constexpr const char* kCursorUnreadable = "Cannot read cursor.";
constexpr const char* kCursorPlacement = "Cannot position cursor.";
constexpr const char* kCursorAdvice =
    "Try restarting Varnlo as administrator if the game is elevated, or hover exactly over the "
    "captured point before the test.";
constexpr const char* kCaptureUndecoded = "Cannot decode the game capture.";

// Scan codes of scan-code set 1 and the keyboard flags they go out with.
constexpr win32::WORD kScanEnter = 28;
constexpr win32::WORD kScanUp = 72;
constexpr win32::WORD kScanDown = 80;
constexpr win32::WORD kScanZ = 44;
constexpr win32::DWORD kScanDownFlags = win32::KEYEVENTF_SCANCODE;                         // 8
constexpr win32::DWORD kScanUpFlags = win32::KEYEVENTF_SCANCODE | win32::KEYEVENTF_KEYUP;  // 10
// The arrows need the extended flag: without it the same scan codes are the keypad's 8 and 2.
constexpr win32::DWORD kArrowDownFlags = kScanDownFlags | win32::KEYEVENTF_EXTENDEDKEY;  // 9
constexpr win32::DWORD kUnicodeDown = win32::KEYEVENTF_UNICODE;                          // 4
constexpr win32::DWORD kUnicodeUp = win32::KEYEVENTF_UNICODE | win32::KEYEVENTF_KEYUP;   // 6

struct ChatKey {
  std::string_view name;
  win32::WORD scan;
  win32::DWORD down_flags;
};
constexpr std::array<ChatKey, 3> kChatKeys = {{
    {"enter", kScanEnter, kScanDownFlags},
    {"up", kScanUp, kArrowDownFlags},
    {"down", kScanDown, kArrowDownFlags},
}};

// How many characters of a store name go out in one SendInput call.
constexpr std::size_t kNameChunk = 4;

// Runs `fn` when the scope ends, however it ends.
template <class Fn>
struct AtScopeExit {
  Fn fn;
  ~AtScopeExit() { fn(); }
};
template <class Fn>
AtScopeExit(Fn) -> AtScopeExit<Fn>;

// "Cannot position cursor. <detail> <advice>": the detail names the system's error code and
// its message, or says that there was none.
std::string cursor_placement_text(win32::DWORD code, const std::string& message) {
  std::string detail;
  if (code == 0) {
    detail = "Windows returned no error code.";
  } else {
    const std::string trimmed = trim_white_space_utf8(message).value_or(message);
    detail = "Windows error " + std::to_string(code) + (trimmed.empty() ? "." : ": " + trimmed);
  }
  return std::string(kCursorPlacement) + " " + detail + " " + kCursorAdvice;
}

}  // namespace

Desktop::Desktop() : Desktop(win32::system_loader()) {}

Desktop::Desktop(win32::Loader& loader, ExitHooks& exit_hooks)
    : precise_timer_(nullptr, &loader, exit_hooks),
      api_(loader.load_user32()),
      gdi_(loader.load_gdi32()) {}

bool Desktop::offers(DesktopOperation) const { return true; }

// --- window queries ---------------------------------------------------------------------------

std::optional<WindowIdentity> Desktop::identity(WindowHandle hwnd) {
  const HWND handle{hwnd};
  if (api_->IsWindow(handle) == 0) return std::nullopt;
  win32::DWORD pid = 0;
  if (api_->GetWindowThreadProcessId(handle, &pid) == 0) return std::nullopt;
  return WindowIdentity{hwnd, pid};
}

std::optional<WindowIdentity> Desktop::foreground() {
  return identity(api_->GetForegroundWindow().value);
}

std::string Desktop::title(WindowHandle hwnd) {
  std::array<win32::WCHAR, 512> buffer{};
  api_->GetWindowTextW(HWND{hwnd}, buffer.data(), static_cast<int>(buffer.size()));
  // The text ends at its first NUL, and at 511 units whatever the call wrote.
  const auto last = buffer.begin() + (buffer.size() - 1);
  const auto end = std::find(buffer.begin(), last, u'\0');
  return utf16_to_utf8(std::u16string_view(buffer.data(), end - buffer.begin()));
}

WindowRect Desktop::rect(WindowHandle hwnd) {
  win32::RECT r{};
  if (api_->GetWindowRect(HWND{hwnd}, &r) == 0) throw OsError(kBoundsUnreadable);
  return {r.left, r.top, r.right, r.bottom};
}

Point Desktop::cursor() {
  win32::POINT p{};
  if (api_->GetCursorPos(&p) == 0) throw OsError(kCursorUnreadable);
  return {p.x, p.y};
}

std::optional<WindowIdentity> Desktop::owner(Point point) {
  const HWND under = api_->WindowFromPoint(win32::POINT{point.x, point.y});
  const HWND root = api_->GetAncestor(under, win32::GA_ROOT);
  return identity(root.value);
}

bool Desktop::pressed(int key) { return (api_->GetAsyncKeyState(key) & win32::KEY_DOWN_BIT) != 0; }

bool Desktop::activate(const WindowIdentity& target) {
  if (identity(target.handle) != target) throw ValueError(kGameClosed);
  const HWND handle{target.handle};
  api_->ShowWindow(handle, win32::SW_RESTORE);
  api_->SetForegroundWindow(handle);
  return foreground() == target;
}

bool Desktop::set_precise_timing(bool enabled) {
  return enabled ? precise_timer_.acquire() : precise_timer_.release();
}

// --- input ------------------------------------------------------------------------------------

void Desktop::step_test(const WindowIdentity& target, const Guard& guard, const char* stopped) {
  if (foreground() != target) throw OsError(stopped);
  if (!guard()) throw OsError(stopped);
}

bool Desktop::send_one(const Input& input) { return api_->SendInput(1, &input, kInputSize) == 1; }

void Desktop::send_down_up(const Input& down, const Input& up, const char* rejected) {
  std::exception_ptr failure;
  try {
    if (!send_one(down)) throw OsError(rejected);
  } catch (...) {
    failure = std::current_exception();
  }
  // The key or button is released whatever happened to the press.
  try {
    if (!send_one(up)) throw OsError(rejected);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

void Desktop::check_click_window(Point point, const WindowIdentity& target) {
  if (foreground() != target) throw OsError(kClickCovered);
  if (owner(point) != target) throw OsError(kClickCovered);
}

void Desktop::click(Point point, const WindowIdentity& target) {
  check_click_window(point, target);
  if (cursor() != point) {
    api_->set_last_error(0);
    if (api_->SetCursorPos(point.x, point.y) == 0) {
      const win32::DWORD code = api_->last_error();
      throw OsError(cursor_placement_text(code, api_->system_message(code)),
                    std::error_code(static_cast<int>(code), std::system_category()));
    }
  }
  check_click_window(point, target);  // the cursor may have moved another window under it
  send_down_up(win32::make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN),
               win32::make_mouse_input(win32::MOUSEEVENTF_LEFTUP), kMouseRejected);
}

void Desktop::type_text(std::string_view text, const WindowIdentity& target, const Guard& guard) {
  const std::optional<std::u32string> code_points = decode_utf8(text);
  if (!code_points) throw ValueError(kTextNotUnicode);
  for (const char16_t unit : to_utf16(*code_points)) {
    step_test(target, guard, kTypingStopped);
    send_down_up(win32::make_keyboard_input(unit, kUnicodeDown),
                 win32::make_keyboard_input(unit, kUnicodeUp), kTypingRejected);
  }
}

void Desktop::type_name(std::string_view text, const WindowIdentity& target, const Guard& guard) {
  const std::u32string name = *decode_utf8(name_text(text));
  std::array<Input, 2 * 2 * kNameChunk> batch;  // up to 4 characters of 2 units each
  for (std::size_t start = 0; start < name.size(); start += kNameChunk) {
    step_test(target, guard, kTypingStopped);
    const std::u16string units = to_utf16(std::u32string_view(name).substr(start, kNameChunk));
    const win32::UINT count = static_cast<win32::UINT>(2 * units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      batch[2 * i] = win32::make_keyboard_input(units[i], kUnicodeDown);
      batch[2 * i + 1] = win32::make_keyboard_input(units[i], kUnicodeUp);
    }
    const win32::UINT sent = api_->SendInput(count, batch.data(), kInputSize);
    if (sent == count) continue;
    // An odd count means the last event that went in was a key-down: let that key go.
    if (sent > 0 && sent < count && sent % 2 == 1) api_->SendInput(1, &batch[sent], kInputSize);
    throw OsError(kTypingRejected);
  }
}

void Desktop::press_enter(const WindowIdentity& target, const Guard& guard) {
  step_test(target, guard, kEnterStopped);
  send_down_up(win32::make_keyboard_input(kScanEnter, kScanDownFlags),
               win32::make_keyboard_input(kScanEnter, kScanUpFlags), kEnterRejected);
}

void Desktop::press_scans(const std::vector<std::uint16_t>& scans, const WindowIdentity& target,
                          const Guard& guard) {
  if (scans.empty()) return;
  std::vector<std::uint16_t> pressed;
  pressed.reserve(scans.size());
  std::exception_ptr press_error;
  try {
    for (const std::uint16_t scan : scans) {
      step_test(target, guard, kKeyboardStopped);
      pressed.push_back(scan);  // before the key-down: a rejected key-down is released too
      if (!send_one(win32::make_keyboard_input(scan, kScanDownFlags))) {
        throw OsError(kKeyboardRejected);
      }
    }
  } catch (...) {
    press_error = std::current_exception();
  }
  // Every attempted key is released, in reverse order, whatever fails on the way, so no key is
  // left held in the game. An error that is not an OS error would have ended the release at
  // once, so it leaves first; then the last OS error of a release; then the press phase's error.
  std::exception_ptr release_os_error;
  std::exception_ptr release_other_error;
  for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) {
    try {
      if (!send_one(win32::make_keyboard_input(*it, kScanUpFlags))) {
        throw OsError(kKeyboardRejected);
      }
    } catch (const OsError&) {
      release_os_error = std::current_exception();
    } catch (...) {
      if (!release_other_error) release_other_error = std::current_exception();
    }
  }
  if (release_other_error) std::rethrow_exception(release_other_error);
  if (release_os_error) std::rethrow_exception(release_os_error);
  if (press_error) std::rethrow_exception(press_error);
}

void Desktop::chat_key(std::string_view key, const WindowIdentity& target, const Guard& guard) {
  const auto entry = std::find_if(kChatKeys.begin(), kChatKeys.end(),
                                  [&](const ChatKey& k) { return k.name == key; });
  if (entry == kChatKeys.end()) throw ValueError(kChatKeyUnsupported);
  step_test(target, guard, kChatStopped);
  send_down_up(win32::make_keyboard_input(entry->scan, entry->down_flags),
               win32::make_keyboard_input(entry->scan, entry->down_flags | win32::KEYEVENTF_KEYUP),
               kChatRejected);
}

void Desktop::pickup_key(bool down, const WindowIdentity& target, const Guard& guard) {
  // A release is never held back: Z must come up whatever window is in front.
  if (down) step_test(target, guard, kPickupStopped);
  if (!send_one(win32::make_keyboard_input(kScanZ, down ? kScanDownFlags : kScanUpFlags))) {
    throw OsError(kPickupRejected);
  }
}

// --- captures ---------------------------------------------------------------------------------

ScreenFrame Desktop::region(int left, int top, int width, int height) {
  check_capture_size(width, height);
  const HDC screen = api_->GetDC(HWND{});
  if (!screen) throw OsError(kScreenUnavailable);

  HDC memory{};
  HBITMAP bitmap{};
  HGDIOBJ previous{};
  bool holding_previous = false;  // the bitmap is selected into `memory`
  // Runs on success and on every failure from here on; a failure is reported after it. The
  // results are not looked at, and one failing step does not keep the others from running.
  const AtScopeExit release{[&]() noexcept {
    const auto attempt = [](const auto& step) {
      try {
        step();
      } catch (...) {
      }
    };
    if (holding_previous && previous && previous != win32::HGDI_ERROR) {
      attempt([&] { gdi_->SelectObject(memory, previous); });
    }
    if (bitmap) attempt([&] { gdi_->DeleteObject(bitmap); });
    if (memory) attempt([&] { gdi_->DeleteDC(memory); });
    attempt([&] { api_->ReleaseDC(HWND{}, screen); });
  }};

  memory = gdi_->CreateCompatibleDC(screen);
  bitmap = gdi_->CreateCompatibleBitmap(screen, width, height);
  if (!memory || !bitmap) throw OsError(kCaptureUnallocated);
  previous = gdi_->SelectObject(memory, bitmap);
  holding_previous = true;
  // Without the bitmap in the memory context, BitBlt would draw elsewhere and GetDIBits would
  // read a blank bitmap as if it were the screen.
  if (!previous || previous == win32::HGDI_ERROR) throw OsError(kCaptureUnallocated);
  if (gdi_->BitBlt(memory, 0, 0, width, height, screen, left, top, win32::SRCCOPY) == 0) {
    throw OsError(kScreenUnreadable);
  }
  // GetDIBits must not read a bitmap that is still selected into a device context.
  gdi_->SelectObject(memory, previous);
  holding_previous = false;

  win32::BitmapHeader header = win32::make_bitmap_header(width, -height);
  // GetDIBits writes straight into the bytes the frame keeps: one allocation, no second copy.
  ScreenFrame frame{width, height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  const int lines = gdi_->GetDIBits(memory, bitmap, 0, static_cast<win32::UINT>(height),
                                    frame.bgra.data(), &header, win32::DIB_RGB_COLORS);
  if (lines != height) throw OsError(kCaptureUndecoded);
  return frame;
}

ScreenFrame Desktop::frame(const WindowIdentity& target) {
  if (foreground() != target) throw ValueError(kFrameUnfocused);
  const WindowRect r = rect(target.handle);
  const std::int64_t width = r.width();
  const std::int64_t height = r.height();
  if (width < kMinWindowSize || width > kMaxCaptureWidth || height < kMinWindowSize ||
      height > kMaxCaptureHeight) {
    throw ValueError(kFrameSize);
  }
  ScreenFrame captured = region(r.left, r.top, static_cast<int>(width), static_cast<int>(height));
  if (foreground() != target) throw ValueError(kFrameFocusLost);
  return captured;
}

PatchSample Desktop::patch(Point center) {
  const ScreenFrame area =
      region(center.x - kPatchHalfWidth, center.y - kPatchHalfHeight, kPatchWidth, kPatchHeight);
  return patch_sample(area, {kPatchHalfWidth, kPatchHalfHeight});
}

std::unique_ptr<ClosureCapture> Desktop::closure_capture(int left, int top, int width, int height) {
  return std::make_unique<WindowsClosureCapture>(*this, left, top, width, height);
}

}  // namespace varn
