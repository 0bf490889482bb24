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

using win32::HBITMAP;
using win32::HDC;
using win32::HGDIOBJ;
using win32::HWND;
using win32::Input;

constexpr int INPUT_SIZE = static_cast<int>(sizeof(Input));

constexpr const char* BOUNDS_UNREADABLE = "Cannot read game window bounds.";
constexpr const char* CURSOR_UNREADABLE = "Cannot read cursor.";
constexpr const char* GAME_CLOSED = "Captured game window closed. Capture the permit again.";
constexpr const char* CLICK_COVERED = "Game lost focus or the click position is covered.";
constexpr const char* MOUSE_REJECTED =
    "Windows rejected mouse input. If MapleStory runs as administrator, restart Varnlo as "
    "administrator too.";
constexpr const char* CURSOR_PLACEMENT = "Cannot position cursor.";
constexpr const char* CURSOR_ADVICE =
    "Try restarting Varnlo as administrator if the game is elevated, or hover exactly over the "
    "captured point before the test.";
constexpr const char* TEXT_NOT_UNICODE = "Cannot type text that is not valid Unicode.";
constexpr const char* TYPING_STOPPED =
    "Typing stopped: dialog changed, emergency stop, or game lost focus.";
constexpr const char* TYPING_REJECTED =
    "Windows rejected store-name typing. Stop and enter the name manually.";
constexpr const char* ENTER_STOPPED =
    "Enter stopped: game lost focus or the recognized dialog changed.";
constexpr const char* ENTER_REJECTED =
    "Windows rejected Enter. Stop and confirm the dialog manually.";
constexpr const char* KEYBOARD_STOPPED = "Keyboard action stopped: game focus or target changed.";
constexpr const char* KEYBOARD_REJECTED =
    "Windows rejected keyboard input. Check game and app elevation.";
constexpr const char* CHAT_KEY_UNSUPPORTED = "Unsupported chat key.";
constexpr const char* CHAT_STOPPED = "Chat stopped: game focus or target changed.";
constexpr const char* CHAT_REJECTED = "Windows rejected chat key input.";
constexpr const char* PICKUP_STOPPED = "Pickup stopped: game focus or target changed.";
constexpr const char* PICKUP_REJECTED = "Windows rejected pickup key input.";
constexpr const char* CAPTURE_UNDECODED = "Cannot decode the game capture.";
constexpr const char* FRAME_UNFOCUSED = "Focus the captured game before detecting its dialog.";
constexpr const char* FRAME_SIZE = "Unsupported game window size for dialog detection.";
constexpr const char* FRAME_FOCUS_LOST = "Game lost focus during detection. Try again.";

// Scan codes of scan-code set 1 and the keyboard flags they go out with.
constexpr win32::WORD SCAN_ENTER = 28;
constexpr win32::WORD SCAN_UP = 72;
constexpr win32::WORD SCAN_DOWN = 80;
constexpr win32::WORD SCAN_Z = 44;
constexpr win32::DWORD SCAN_DOWN_FLAGS = win32::KEYEVENTF_SCANCODE;                         // 8
constexpr win32::DWORD SCAN_UP_FLAGS = win32::KEYEVENTF_SCANCODE | win32::KEYEVENTF_KEYUP;  // 10
// The arrows need the extended flag: without it the same scan codes are the keypad's 8 and 2.
constexpr win32::DWORD ARROW_DOWN_FLAGS = SCAN_DOWN_FLAGS | win32::KEYEVENTF_EXTENDEDKEY;  // 9
constexpr win32::DWORD UNICODE_DOWN = win32::KEYEVENTF_UNICODE;                            // 4
constexpr win32::DWORD UNICODE_UP = win32::KEYEVENTF_UNICODE | win32::KEYEVENTF_KEYUP;     // 6

struct ChatKey {
  std::string_view name;
  win32::WORD scan;
  win32::DWORD down_flags;
};
constexpr std::array<ChatKey, 3> CHAT_KEYS = {{
    {"enter", SCAN_ENTER, SCAN_DOWN_FLAGS},
    {"up", SCAN_UP, ARROW_DOWN_FLAGS},
    {"down", SCAN_DOWN, ARROW_DOWN_FLAGS},
}};

// How many characters of a store name go out in one SendInput call.
constexpr std::size_t NAME_CHUNK = 4;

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
  return std::string(CURSOR_PLACEMENT) + " " + detail + " " + CURSOR_ADVICE;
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
  if (api_->GetWindowRect(HWND{hwnd}, &r) == 0) throw OsError(BOUNDS_UNREADABLE);
  return {r.left, r.top, r.right, r.bottom};
}

Point Desktop::cursor() {
  win32::POINT p{};
  if (api_->GetCursorPos(&p) == 0) throw OsError(CURSOR_UNREADABLE);
  return {p.x, p.y};
}

std::optional<WindowIdentity> Desktop::owner(Point point) {
  const HWND under = api_->WindowFromPoint(win32::POINT{point.x, point.y});
  const HWND root = api_->GetAncestor(under, win32::GA_ROOT);
  return identity(root.value);
}

bool Desktop::pressed(int key) { return (api_->GetAsyncKeyState(key) & win32::KEY_DOWN_BIT) != 0; }

bool Desktop::activate(const WindowIdentity& target) {
  if (identity(target.handle) != target) throw ValueError(GAME_CLOSED);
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

bool Desktop::send_one(const Input& input) { return api_->SendInput(1, &input, INPUT_SIZE) == 1; }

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
  if (foreground() != target) throw OsError(CLICK_COVERED);
  if (owner(point) != target) throw OsError(CLICK_COVERED);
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
               win32::make_mouse_input(win32::MOUSEEVENTF_LEFTUP), MOUSE_REJECTED);
}

void Desktop::type_text(std::string_view text, const WindowIdentity& target, const Guard& guard) {
  const std::optional<std::u32string> code_points = decode_utf8(text);
  if (!code_points) throw ValueError(TEXT_NOT_UNICODE);
  for (const char16_t unit : to_utf16(*code_points)) {
    step_test(target, guard, TYPING_STOPPED);
    send_down_up(win32::make_keyboard_input(unit, UNICODE_DOWN),
                 win32::make_keyboard_input(unit, UNICODE_UP), TYPING_REJECTED);
  }
}

void Desktop::type_name(std::string_view text, const WindowIdentity& target, const Guard& guard) {
  const std::u32string name = *decode_utf8(name_text(text));
  std::array<Input, 2 * 2 * NAME_CHUNK> batch;  // up to 4 characters of 2 units each
  for (std::size_t start = 0; start < name.size(); start += NAME_CHUNK) {
    step_test(target, guard, TYPING_STOPPED);
    const std::u16string units = to_utf16(std::u32string_view(name).substr(start, NAME_CHUNK));
    const win32::UINT count = static_cast<win32::UINT>(2 * units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      batch[2 * i] = win32::make_keyboard_input(units[i], UNICODE_DOWN);
      batch[2 * i + 1] = win32::make_keyboard_input(units[i], UNICODE_UP);
    }
    const win32::UINT sent = api_->SendInput(count, batch.data(), INPUT_SIZE);
    if (sent == count) continue;
    // An odd count means the last event that went in was a key-down: let that key go.
    if (sent > 0 && sent < count && sent % 2 == 1) api_->SendInput(1, &batch[sent], INPUT_SIZE);
    throw OsError(TYPING_REJECTED);
  }
}

void Desktop::press_enter(const WindowIdentity& target, const Guard& guard) {
  step_test(target, guard, ENTER_STOPPED);
  send_down_up(win32::make_keyboard_input(SCAN_ENTER, SCAN_DOWN_FLAGS),
               win32::make_keyboard_input(SCAN_ENTER, SCAN_UP_FLAGS), ENTER_REJECTED);
}

void Desktop::press_scans(const std::vector<std::uint16_t>& scans, const WindowIdentity& target,
                          const Guard& guard) {
  if (scans.empty()) return;
  std::vector<std::uint16_t> pressed;
  pressed.reserve(scans.size());
  std::exception_ptr press_error;
  try {
    for (const std::uint16_t scan : scans) {
      step_test(target, guard, KEYBOARD_STOPPED);
      pressed.push_back(scan);  // before the key-down: a rejected key-down is released too
      if (!send_one(win32::make_keyboard_input(scan, SCAN_DOWN_FLAGS))) {
        throw OsError(KEYBOARD_REJECTED);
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
      if (!send_one(win32::make_keyboard_input(*it, SCAN_UP_FLAGS))) {
        throw OsError(KEYBOARD_REJECTED);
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
  const auto entry = std::find_if(CHAT_KEYS.begin(), CHAT_KEYS.end(),
                                  [&](const ChatKey& k) { return k.name == key; });
  if (entry == CHAT_KEYS.end()) throw ValueError(CHAT_KEY_UNSUPPORTED);
  step_test(target, guard, CHAT_STOPPED);
  send_down_up(win32::make_keyboard_input(entry->scan, entry->down_flags),
               win32::make_keyboard_input(entry->scan, entry->down_flags | win32::KEYEVENTF_KEYUP),
               CHAT_REJECTED);
}

void Desktop::pickup_key(bool down, const WindowIdentity& target, const Guard& guard) {
  // A release is never held back: Z must come up whatever window is in front.
  if (down) step_test(target, guard, PICKUP_STOPPED);
  if (!send_one(win32::make_keyboard_input(SCAN_Z, down ? SCAN_DOWN_FLAGS : SCAN_UP_FLAGS))) {
    throw OsError(PICKUP_REJECTED);
  }
}

// --- captures ---------------------------------------------------------------------------------

ScreenFrame Desktop::region(int left, int top, int width, int height) {
  check_capture_size(width, height);
  const HDC screen = api_->GetDC(HWND{});
  if (!screen) throw OsError(SCREEN_UNAVAILABLE);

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
  if (!memory || !bitmap) throw OsError(CAPTURE_UNALLOCATED);
  previous = gdi_->SelectObject(memory, bitmap);
  holding_previous = true;
  // Without the bitmap in the memory context, BitBlt would draw elsewhere and GetDIBits would
  // read a blank bitmap as if it were the screen.
  if (!previous || previous == win32::HGDI_ERROR) throw OsError(CAPTURE_UNALLOCATED);
  if (gdi_->BitBlt(memory, 0, 0, width, height, screen, left, top, win32::SRCCOPY) == 0) {
    throw OsError(SCREEN_UNREADABLE);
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
  if (lines != height) throw OsError(CAPTURE_UNDECODED);
  return frame;
}

ScreenFrame Desktop::frame(const WindowIdentity& target) {
  if (foreground() != target) throw ValueError(FRAME_UNFOCUSED);
  const WindowRect r = rect(target.handle);
  const std::int64_t width = r.width();
  const std::int64_t height = r.height();
  if (width < MIN_WINDOW_SIZE || width > MAX_CAPTURE_WIDTH || height < MIN_WINDOW_SIZE ||
      height > MAX_CAPTURE_HEIGHT) {
    throw ValueError(FRAME_SIZE);
  }
  ScreenFrame captured = region(r.left, r.top, static_cast<int>(width), static_cast<int>(height));
  if (foreground() != target) throw ValueError(FRAME_FOCUS_LOST);
  return captured;
}

PatchSample Desktop::patch(Point center) {
  const ScreenFrame area =
      region(center.x - PATCH_HALF_WIDTH, center.y - PATCH_HALF_HEIGHT, PATCH_WIDTH, PATCH_HEIGHT);
  return patch_sample(area, {PATCH_HALF_WIDTH, PATCH_HALF_HEIGHT});
}

std::unique_ptr<ClosureCapture> Desktop::closure_capture(int left, int top, int width, int height) {
  return std::make_unique<WindowsClosureCapture>(*this, left, top, width, height);
}

}  // namespace varn
