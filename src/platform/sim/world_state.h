// The model behind sim::World (internal to src/platform/sim). One object holds every window,
// device context, bitmap, key and process of the simulated desktop; the binding classes
// (bindings_sim.cc) reach it through `serve`, which logs the call, runs the hooks and applies
// injected failures around the function's own behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sim/world.h"

namespace varn::sim {

using win32::BOOL;
using win32::DWORD;
using win32::HANDLE;
using win32::HBITMAP;
using win32::HDC;
using win32::HGDIOBJ;
using win32::HWND;
using win32::LONG;
using win32::POINT;
using win32::RECT;
using win32::SHORT;
using win32::UINT;

struct WindowModel {
  HWND handle;
  std::uint32_t pid = 0;
  std::uint32_t thread = 0;
  std::u16string title;
  RECT normal{};  // the normal placement's rectangle
  Placement placement = Placement::kNormal;
  bool restore_maximized = false;  // a minimised window that was maximised restores maximised
  bool visible = true;
  bool elevated = false;
  HWND parent;
  std::vector<HWND> children;  // z-order, topmost first
  Rgb fill;
  Painter painter;
  Surface content;  // retained pixels of the current outer rectangle
  bool stale = true;
};

enum class DcKind { kScreen, kWindow, kMemory };

struct DcModel {
  DcKind kind = DcKind::kScreen;
  HWND window;             // the window given to GetDC (null for the screen)
  std::thread::id thread;  // the thread that obtained or created it
  HGDIOBJ selected;        // memory DCs: the selected bitmap (the stock bitmap at first)
};

struct BitmapModel {
  int width = 0;
  int height = 0;
  bool dib = false;
  bool top_down = true;                    // memory row order; compatible bitmaps are kept top-down
  std::unique_ptr<std::uint8_t[]> pixels;  // width * height * 4; a DIB section's visible bits
  // DIB sections: writes that GDI has batched and not yet flushed. `shadow` holds them at their
  // place; `pending` lists the rectangles (bitmap coordinates, top-down) still to be copied.
  std::unique_ptr<std::uint8_t[]> shadow;
  std::vector<RECT> pending;
  HDC selected_into;

  std::size_t stride() const { return static_cast<std::size_t>(width) * 4; }
  std::size_t bytes() const { return stride() * static_cast<std::size_t>(height); }
  // Row y counted from the top, in `base` (pixels or shadow).
  std::uint8_t* row(std::uint8_t* base, int y) const {
    const int memory_row = top_down ? y : height - 1 - y;
    return base + stride() * static_cast<std::size_t>(memory_row);
  }
};

struct KernelHandleModel {
  std::uint32_t pid = 0;
};

// What a handle value was issued as; kept for every issued value so that a second delete or
// release is told apart from a wrong handle without keeping the dead objects.
enum class Issued : std::uint8_t {
  kNone,
  kWindow,
  kScreenDc,
  kWindowDc,
  kMemoryDc,
  kBitmap,
  kDibSection,
  kProcess,
  kStock,
};

struct HookEntry {
  HookId id = 0;
  std::string function;  // "" for every function
  CallHook hook;
};

struct LoadRules {
  int fail_count = 0;  // -1: always
  std::set<std::string> missing;
  int loads = 0;
  int attempts = 0;
};

struct World::State {
  State();

  mutable std::recursive_mutex mutex;

  // --- screen and windows
  RECT screen{0, 0, 1920, 1080};
  Rgb background{0, 0, 0};
  std::unordered_map<HWND, WindowModel> windows;
  std::vector<HWND> top_level;  // topmost first
  HWND front;                   // the foreground window (null: none)
  ForegroundPolicy policy = ForegroundPolicy::kAllow;
  bool locked = false;

  // --- cursor and keys
  POINT cursor_pos{0, 0};
  std::array<bool, 256> key_is_down{};
  std::array<bool, 256> key_pressed_since_query{};
  std::array<bool, 256> key_held_by_input{};

  // --- input
  std::deque<InputEvent> input_events;
  std::vector<std::pair<HookId, InputHook>> input_hooks;

  // --- GDI
  std::unordered_map<HDC, DcModel> dcs;
  std::unordered_map<HGDIOBJ, BitmapModel> bitmaps;
  HGDIOBJ stock_bitmap;
  std::vector<std::string> misuse_list;
  int omit_bits = 0;

  // --- winmm
  std::map<UINT, int> periods;

  // --- kernel32
  std::map<std::uint32_t, ProcessState> processes;
  std::unordered_map<HANDLE, KernelHandleModel> kernel_handles;
  bool host_processes = false;  // pids the model does not know are this machine's
  bool dpi = false;

  // --- last error, messages
  std::unordered_map<std::thread::id, DWORD> last_errors;
  std::map<DWORD, std::string> messages;

  // --- handles
  std::uintptr_t next_handle = 0x10010;
  std::vector<Issued> issued;  // by (value - first handle) / step

  // --- call log, failures, hooks, loading
  std::deque<Call> call_log;
  std::size_t call_log_limit = 65536;
  std::size_t next_call = 0;
  std::map<std::string, std::size_t, std::less<>> counts;
  std::map<std::string, Failure, std::less<>> failures;
  std::vector<HookEntry> before_hooks;
  std::vector<HookEntry> after_hooks;
  HookId next_hook = 1;
  std::map<std::string, LoadRules, std::less<>> load_rules;

  // --- the bindings the world hands out
  std::shared_ptr<win32::User32> user32;
  std::shared_ptr<win32::Gdi32> gdi32;
  std::shared_ptr<win32::Winmm> winmm;
  std::shared_ptr<win32::Kernel32> kernel32;
  std::unique_ptr<win32::Loader> loader;

  // ---------------------------------------------------------------------------------------
  // Serving a call: log, hooks, failure injection around `body`. A body that takes a
  // `const Failure*` handles an injected failure itself (SendInput's partial acceptance).
  template <class R, class Body>
  R serve(const char* function, std::vector<std::int64_t> args, Body&& body);

  static std::int64_t arg(const void* pointer) { return pointer != nullptr ? 1 : 0; }
  template <class Tag>
  static std::int64_t arg(win32::Handle<Tag> h) {
    return static_cast<std::int64_t>(h.value);
  }
  static std::int64_t arg(std::int64_t v) { return v; }

  // --- handles
  std::uintptr_t issue(Issued kind);
  Issued issued_as(std::uintptr_t value) const;
  void claim(std::uintptr_t value, Issued kind);  // a handle chosen by the caller

  // --- last error
  DWORD thread_error() const;
  void set_thread_error(DWORD code);
  void misuse(std::string sentence);

  // --- windows (state_windows.cc)
  WindowModel* find(HWND hwnd);
  const WindowModel* find(HWND hwnd) const;
  WindowModel& require(HWND hwnd);  // throws ValueError for a handle that is not a window
  RECT current_rect(const WindowModel& w) const;
  bool drawn(const WindowModel& w) const;
  HWND root_of(HWND hwnd) const;
  std::vector<HWND>& siblings_of(const WindowModel& w);
  void bring_to_top(HWND hwnd);
  void pass_foreground_from(HWND leaving);
  void destroy(HWND hwnd);
  void apply_placement(WindowModel& w, Placement placement);
  HWND window_at(POINT point) const;
  // Composites the screen rectangle (left, top, width, height) row by row into the rows that
  // `row_at(y)` returns; `junk` overwrites every fourth byte as GDI leaves it unspecified.
  void compose(std::int64_t left, std::int64_t top, int width, int height,
               const std::function<std::uint8_t*(int y)>& row_at, bool junk);
  void refresh_content(WindowModel& w);
  // Keys
  void key_event(int virtual_key, bool down, bool from_input);

  // --- the binding functions' behaviour (state_windows.cc, state_gdi.cc, state_input.cc,
  // state_kernel.cc); each runs with the lock held, inside `serve`.
  HWND get_foreground_window();
  BOOL is_window_call(HWND hwnd);
  DWORD get_window_thread_process_id(HWND hwnd, DWORD* pid);
  int get_window_text(HWND hwnd, win32::LPWSTR text, int max_count);
  BOOL get_window_rect(HWND hwnd, RECT* rect);
  BOOL get_cursor_pos(POINT* point);
  HWND window_from_point(POINT point);
  HWND get_ancestor(HWND hwnd, UINT flags);
  SHORT get_async_key_state(int key);
  BOOL set_cursor_pos(int x, int y);
  UINT send_input(UINT count, const win32::Input* inputs, int size, const Failure* injected,
                  std::size_t call_index);
  BOOL set_foreground_window(HWND hwnd);
  BOOL show_window(HWND hwnd, int command);
  HDC get_dc(HWND hwnd);
  int release_dc(HWND hwnd, HDC dc);
  BOOL set_process_dpi_aware();
  DWORD get_gui_resources(HANDLE process, DWORD flags);

  HDC create_compatible_dc(HDC dc);
  HBITMAP create_compatible_bitmap(HDC dc, int width, int height);
  HBITMAP create_dib_section(HDC dc, const win32::BitmapHeader* header, UINT usage, void** bits,
                             HANDLE section, DWORD offset);
  BOOL gdi_flush();
  HGDIOBJ select_object(HDC dc, HGDIOBJ object);
  BOOL bit_blt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
               int source_y, DWORD rop);
  int get_di_bits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                  win32::BitmapHeader* header, UINT usage);
  BOOL delete_object(HGDIOBJ object);
  BOOL delete_dc(HDC dc);
  void flush(BitmapModel& bitmap);

  win32::MMRESULT time_begin_period(UINT period);
  win32::MMRESULT time_end_period(UINT period);

  HANDLE get_current_process();
  BOOL get_process_memory_info(HANDLE process, void* counters, DWORD size);
  BOOL global_memory_status_ex(void* status);
  BOOL get_process_handle_count(HANDLE process, DWORD* count);
  HANDLE open_process(DWORD access, BOOL inherit, DWORD pid);
  DWORD wait_for_single_object(HANDLE handle, DWORD timeout_ms);
  BOOL close_handle(HANDLE handle);
  bool is_self(HANDLE process) const;
  // is_self, else the last error of a refused process handle and false.
  bool own_process(HANDLE process);
  bool model_knows(std::uint32_t pid) const;
  bool process_known(std::uint32_t pid) const;
  bool process_running(std::uint32_t pid) const;

 private:
  template <class R>
  static R from_int(std::int64_t v) {
    if constexpr (std::is_integral_v<R>) {
      return static_cast<R>(v);
    } else {
      return R{static_cast<std::uintptr_t>(v)};
    }
  }
  template <class R>
  static std::int64_t to_int(const R& r) {
    if constexpr (std::is_integral_v<R>) {
      return static_cast<std::int64_t>(r);
    } else {
      return static_cast<std::int64_t>(r.value);
    }
  }
  std::optional<Failure> take_failure(std::string_view function);
  void run_hooks(const std::vector<HookEntry>& hooks, const Call& call);
  void record(Call call);
};

template <class R, class Body>
R World::State::serve(const char* function, std::vector<std::int64_t> args, Body&& body) {
  std::lock_guard lock(mutex);
  Call call;
  call.index = next_call++;
  call.function = function;
  call.args = std::move(args);
  call.thread = std::this_thread::get_id();
  run_hooks(before_hooks, call);
  const std::optional<Failure> failure = take_failure(function);
  R result{};
  if constexpr (std::is_invocable_v<Body, const Failure*, std::size_t>) {
    result = body(failure ? &*failure : nullptr, call.index);
    call.injected = failure.has_value();
  } else if (failure) {
    result = from_int<R>(failure->result);
    call.injected = true;
  } else {
    result = body();
  }
  if (failure && failure->last_error) set_thread_error(*failure->last_error);
  call.result = to_int(result);
  record(call);
  run_hooks(after_hooks, call);
  return result;
}

// This machine's own process, for the kernel32 and psapi queries about the program itself
// (host_process_posix.cc, host_process_win32.cc).
struct HostMemory {
  std::uint64_t rss = 0;
  std::uint64_t peak_rss = 0;
  std::uint64_t private_bytes = 0;
  std::uint32_t page_faults = 0;
};
struct HostSystemMemory {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
  std::uint64_t page_total = 0;
  std::uint64_t page_available = 0;
  std::uint64_t virtual_total = 0;
  std::uint64_t virtual_available = 0;
};
std::optional<HostMemory> host_process_memory();
std::optional<HostSystemMemory> host_system_memory();
std::optional<std::uint32_t> host_handle_count();
std::uint32_t host_pid();
// Another process of this machine, by pid.
enum class HostProcess { absent, running, ended };
HostProcess host_process(std::uint32_t pid);

// Scan code (set 1, with the extended flag) to the virtual-key code Windows reports; 0 if none.
int virtual_key_of_scan(unsigned scan, bool extended);

}  // namespace varn::sim
