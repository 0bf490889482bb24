// The simulated desktop: one model of windows, focus, cursor, keys, screen pixels, GDI objects,
// input, timer periods and processes that serves every binding interface of win32/bindings.h.
// The program runs on it wherever there is no Win32, and every test of capture and input goes
// through it.
//
//   sim::World world;
//   win32::HWND game = world.create_window({.pid = 42, .title = u"MapleStory",
//                                           .rect = {100, 50, 900, 650}, .fill = {20, 40, 60}});
//   world.set_foreground(game);
//   Desktop desktop(world.loader());          // binds user32 and gdi32 from this world
//   desktop.click({300, 200}, *desktop.foreground());
//   EXPECT_EQ(world.input_log().size(), 2u);  EXPECT_EQ(world.live_dcs(), 0u);
//   world.fail("SetCursorPos", {.result = 0, .last_error = 5});
//   EXPECT_THROW(desktop.click({400, 200}, *desktop.foreground()), OsError);
//
// Model in brief:
// - Windows have unique handles (never reused unless a WindowSpec asks for a handle), an owning
//   pid and thread (thread 0: the system reports no owning thread), a UTF-16 title, an outer
//   rectangle in screen pixels (negative coordinates allowed), a place in the z-order among
//   their siblings and an optional parent. Children are drawn over their parent, clipped to it.
//   A child's rectangle is in screen pixels too and does not follow its parent.
// - The screen is composited on demand from each window's content (a retained surface painted
//   by the window's painter, repainted after `invalidate`) over the background; outside the
//   screen rectangle it is black. The fourth byte of every pixel read back is junk.
// - GDI deferral: BitBlt into a DIB section lands in its pixel memory only at GdiFlush.
// - Thread-safe: every entry point locks one recursive mutex, so hooks and painters may call
//   back into the world. Hooks and painters run on the calling thread with the lock held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/geometry.h"
#include "platform/win32/bindings.h"
#include "platform/win32/types.h"

namespace varn::sim {

// A window's pixels: rows top-down, 4 bytes a pixel (B, G, R, unused), no row padding.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  Surface() = default;
  Surface(int width, int height, Rgb colour = {0, 0, 0});
  void fill(Rgb colour);
  // Fills the part of the rectangle that lies inside the surface.
  void fill_rect(int left, int top, int width, int height, Rgb colour);
  void set(int x, int y, Rgb colour);  // ignored outside
  Rgb at(int x, int y) const;          // (0, 0, 0) outside
};

// Paints a window's content into `content`, which has the window's outer size; (0, 0) is the
// window's top-left corner. Called only when the content is stale (new window, resize,
// `invalidate`).
using Painter = std::function<void(Surface& content)>;

struct WindowSpec {
  std::uint32_t pid = 0;
  std::uint32_t thread = 1;  // 0: the system reports no owning thread for the window
  std::u16string title{};
  win32::RECT rect{};  // outer rectangle, screen pixels, right and bottom exclusive
  Rgb fill{0, 0, 0};   // the content when there is no painter
  Painter painter{};
  win32::HWND parent{};  // null: a top-level window
  win32::HWND handle{};  // null: a fresh handle; else this value, which must name no live window
  bool visible = true;
  bool elevated = false;  // runs at a higher privilege: input is swallowed while it is in front
};

enum class Placement { kNormal, kMinimized, kMaximized };

// What SetForegroundWindow does for a window that is not already in front.
enum class ForegroundPolicy {
  kAllow,    // brings it to the front
  kRefuse,   // returns 0; the window in front stays
  kPretend,  // returns non-zero, yet the window in front stays (another window keeps the focus)
};

struct ProcessState {
  bool running = true;         // false: exited, its object still open (a wait is satisfied)
  bool refuse_access = false;  // OpenProcess fails with ERROR_ACCESS_DENIED
};

// One binding call. Arguments are recorded as integers in the order of the prototype: handles
// by value, a POINT by value as x then y, pointers as 1 (non-null) or 0 (null). Setting and
// reading the last-error value through a binding are logged too, as "SetLastError(code)" and
// "GetLastError() -> code".
struct Call {
  std::size_t index = 0;   // position among all calls since the world was made
  std::string function{};  // the Win32 name, "SendInput"
  std::vector<std::int64_t> args{};
  std::int64_t result = 0;  // handles by value, BOOL/int/UINT as integers
  bool injected = false;    // the result came from `World::fail`
  std::thread::id thread{};
  std::string text() const;  // "BitBlt(0x21, 0, 0, 10, 10, 0x20, 5, 5, 13369376) -> 1"
};

// One event that SendInput accepted and delivered, with the state of the world at that moment.
struct InputEvent {
  win32::Input input{};
  win32::HWND foreground{};  // the window in front when the event arrived (null: none)
  win32::POINT cursor{};     // the cursor when the event arrived
  std::size_t call = 0;      // `Call::index` of the SendInput call that carried it
};

// An injected failure for the next calls of one function: the call does nothing and returns
// `result` (converted to the function's result type; -1 gives HGDI_ERROR for SelectObject).
// For SendInput a `result` k between 1 and the count passed makes the first k events go in.
struct Failure {
  std::int64_t result = 0;
  std::optional<win32::DWORD>
      last_error{};  // left as the thread's last-error value; none: unchanged
  int count = 1;     // calls that fail; -1: every call until cleared
  int skip = 0;      // calls that go through normally first
};

using CallHook = std::function<void(const Call& call)>;
using InputHook = std::function<void(const InputEvent& event)>;
using HookId = std::uint64_t;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- bindings -------------------------------------------------------------------------------
  // The world's libraries, ready (they never fail to load). The world must outlive them.
  win32::User32& user32();
  win32::Gdi32& gdi32();
  win32::Winmm& winmm();
  win32::Kernel32& kernel32();
  win32::Bindings bindings();
  // Loads the world's libraries, with load failures and missing functions as injected below.
  win32::Loader& loader();

  // --- screen ---------------------------------------------------------------------------------
  void set_screen(win32::RECT screen);  // default {0, 0, 1920, 1080}
  win32::RECT screen() const;
  void set_background(Rgb colour);  // default (0, 0, 0)
  // The composited pixels of a screen rectangle as GDI would read them (without the junk byte
  // rule: the fourth byte here is 0). For tests and for the program's own previews.
  Surface snapshot(win32::RECT area) const;

  // --- windows --------------------------------------------------------------------------------
  // Creates a window at the top of its siblings' z-order. Throws ValueError for a parent that is
  // not a window or a requested handle that names a live window.
  win32::HWND create_window(WindowSpec request);
  // Destroys the window and its children. The window in front passes to the next visible
  // top-level window in z-order (or none).
  void close_window(win32::HWND hwnd);
  bool is_window(win32::HWND hwnd) const;
  void set_title(win32::HWND hwnd, std::u16string title);
  void move_window(win32::HWND hwnd, win32::RECT rect);  // the normal placement's rectangle
  void set_visible(win32::HWND hwnd, bool visible);
  void set_elevated(win32::HWND hwnd, bool elevated);
  void set_painter(win32::HWND hwnd, Painter painter);
  void invalidate(win32::HWND hwnd);  // repaint before the next read of its pixels
  // Minimised windows sit at (-32000, -32000), 160 x 28, and are not drawn; maximised ones cover
  // the screen. The normal rectangle is kept for the restore.
  void set_placement(win32::HWND hwnd, Placement placement);
  Placement placement(win32::HWND hwnd) const;
  win32::RECT rect(win32::HWND hwnd) const;         // as GetWindowRect reports it
  win32::RECT normal_rect(win32::HWND hwnd) const;  // the rectangle a restore goes back to
  void raise(win32::HWND hwnd);                     // to the top of its siblings
  std::vector<win32::HWND> z_order() const;         // top-level windows, topmost first

  // --- foreground -----------------------------------------------------------------------------
  // Puts a window (its top-level window) in front and on top, bypassing the policy; null: none.
  void set_foreground(win32::HWND hwnd);
  win32::HWND foreground() const;
  void set_foreground_policy(ForegroundPolicy policy);
  // A locked (or switched) desktop: no window in front, SetForegroundWindow, cursor calls and
  // SendInput fail with ERROR_ACCESS_DENIED, key states read 0 and BitBlt from the screen fails.
  void set_locked(bool locked);

  // --- cursor and keys ------------------------------------------------------------------------
  void set_cursor(win32::POINT point);  // the user's mouse
  win32::POINT cursor() const;
  // The user's physical key (virtual-key code 1 to 255). A press sets the "pressed since the
  // last query" bit that GetAsyncKeyState reports once.
  void set_key(int virtual_key, bool down);
  bool key_down(int virtual_key) const;
  // Keys (virtual-key codes) that the program's own input pressed and has not released.
  std::vector<int> keys_held_by_input() const;

  // --- input ----------------------------------------------------------------------------------
  std::vector<InputEvent> input_log() const;
  void clear_input_log();
  // Runs after each delivered event, in order, so a test's game can react to it.
  HookId on_input(InputHook hook);

  // --- GDI accounting -------------------------------------------------------------------------
  std::size_t live_dcs() const;      // screen/window DCs not released plus memory DCs not deleted
  std::size_t live_objects() const;  // bitmaps and DIB sections not deleted
  // One sentence per misuse: a double delete, deleting a selected object, releasing a DC on
  // another thread, a malformed input record, ...
  std::vector<std::string> misuses() const;
  void clear_misuses();
  // The next `count` successful CreateDIBSection calls make the section but give no pixel
  // address.
  void omit_dib_bits(int count = 1);

  // --- winmm ----------------------------------------------------------------------------------
  // Outstanding timeBeginPeriod requests for a period (begins minus matching ends).
  int timer_requests(win32::UINT period_ms) const;

  // --- kernel32 / psapi -----------------------------------------------------------------------
  // Processes the model knows besides the program itself and the owners of windows (which run).
  void set_process(std::uint32_t pid, ProcessState state);
  // With this on, OpenProcess and WaitForSingleObject look up the pids that the model does not
  // know among this machine's processes: a running process runs, one that has exited but has not
  // been reaped (a zombie) has ended with its object still held, and a free pid names no process.
  // Off by default, so a test's world sees only its own model; the process-wide world has it on.
  void set_host_processes(bool on);
  // The program's own process id as OpenProcess sees it (this machine's pid).
  std::uint32_t self_pid() const;
  std::size_t open_kernel_handles() const;  // handles from OpenProcess not closed
  bool dpi_aware() const;                   // SetProcessDPIAware was called

  // --- last error and messages ----------------------------------------------------------------
  win32::DWORD last_error() const;  // the calling thread's value
  void set_last_error(win32::DWORD code);
  void set_system_message(win32::DWORD code, std::string text);
  std::string system_message(win32::DWORD code) const;

  // --- call log, failure injection, hooks -----------------------------------------------------
  // The log keeps the latest `call_log_limit` calls (default 65536); counts are kept for all.
  std::vector<Call> calls() const;
  std::vector<Call> calls(std::string_view function) const;
  std::size_t call_count(std::string_view function) const;
  void clear_calls();
  void set_call_log_limit(std::size_t limit);
  void fail(std::string_view function, Failure failure);
  void clear_failures();
  // The next `count` loads of a library ("user32", "gdi32", "winmm", "kernel32", "psapi") fail;
  // -1: every load until cleared with count 0.
  void fail_load(std::string_view library, int count = 1);
  // Loads of the library then fail on this function until `restore_function`.
  void remove_function(std::string_view library, std::string_view function);
  void restore_function(std::string_view library, std::string_view function);
  int load_count(std::string_view library) const;     // loads that opened the library
  int load_attempts(std::string_view library) const;  // every load, failed ones too
  // Hooks around every call of `function` ("" for every function): `before` runs before the
  // call does anything, `after` once its result is known, before it returns.
  HookId before(std::string_view function, CallHook hook);
  HookId after(std::string_view function, CallHook hook);
  void remove_hook(HookId id);

  struct State;  // the model itself (world_state.h)

 private:
  std::unique_ptr<State> state_;
};

// The process-wide world the program runs on where there is no Win32 (win32::system_loader()
// loads from it). Made on first use; lives until the process ends.
World& default_world();

}  // namespace varn::sim
