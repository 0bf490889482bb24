// The real bindings: each library is loaded from the system folder and its functions resolved
// once, in binding order; every call saves the thread's last-error value right after it returns.
// Compiled only for Windows.
#include "platform/win32/bindings.h"
#include "platform/win32/function_names.h"

// After our own headers: <windows.h> defines many of our constant names as macros.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00  // SetProcessDPIAware and the system-folder load flag
#endif
#ifndef NOMINMAX  // libstdc++ for mingw-w64 defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>
#include <type_traits>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace varn::win32 {

// Our records have the published layouts.
static_assert(sizeof(Input) == sizeof(::INPUT));
static_assert(offsetof(Input, payload) == offsetof(::INPUT, mi));
static_assert(sizeof(Mouse) == sizeof(::MOUSEINPUT) && sizeof(Keyboard) == sizeof(::KEYBDINPUT));
static_assert(offsetof(Mouse, extra) == offsetof(::MOUSEINPUT, dwExtraInfo));
static_assert(offsetof(Keyboard, extra) == offsetof(::KEYBDINPUT, dwExtraInfo));
static_assert(sizeof(BitmapHeader) == sizeof(::BITMAPINFOHEADER));
static_assert(sizeof(POINT) == sizeof(::POINT) && sizeof(RECT) == sizeof(::RECT));
static_assert(sizeof(MemoryStatus) == sizeof(::MEMORYSTATUSEX));

namespace {

// The value the latest call through a binding left, per thread.
thread_local DWORD saved_error = 0;

template <class R>
R keep(R result) {
  saved_error = ::GetLastError();
  return result;
}

::HWND native(HWND h) { return reinterpret_cast<::HWND>(h.value); }
::HDC native(HDC h) { return reinterpret_cast<::HDC>(h.value); }
::HGDIOBJ native(HGDIOBJ h) { return reinterpret_cast<::HGDIOBJ>(h.value); }
::HBITMAP native(HBITMAP h) { return reinterpret_cast<::HBITMAP>(h.value); }
::HANDLE native(HANDLE h) { return reinterpret_cast<::HANDLE>(h.value); }
template <class H, class P>
H ours(P p) {
  return H{reinterpret_cast<std::uintptr_t>(p)};
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Loads a system library from the system folder only, never from the program's folder or the
// current directory, so a planted DLL cannot stand in for it.
HMODULE open(const std::string& library) {
  const std::string file = library + ".dll";
  HMODULE module = ::LoadLibraryExW(wide(file).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    // Taken before the message is built: its allocations may change the value.
    const DWORD code = ::GetLastError();
    throw OsError(library_missing_text(file),
                  std::error_code(static_cast<int>(code), std::system_category()));
  }
  return module;
}

template <class F>
F resolve(HMODULE module, const std::string& library, const char* function) {
  FARPROC address = ::GetProcAddress(module, function);
  if (address == nullptr) {
    const DWORD code = ::GetLastError();  // before the message's allocations
    throw MissingFunction(function_missing_text(library + ".dll", function),
                          std::error_code(static_cast<int>(code), std::system_category()));
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(address));
}

std::string message_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return {};
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string out(bytes > 0 ? static_cast<std::size_t>(bytes) : 0, '\0');
  if (bytes > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), bytes, nullptr,
                          nullptr);
  }
  ::LocalFree(text);
  return out;
}

template <class Interface>
class RealLibrary : public Interface {
 public:
  DWORD last_error() const override { return saved_error; }
  void set_last_error(DWORD code) override {
    ::SetLastError(code);
    saved_error = code;
  }
  std::string system_message(DWORD code) const override { return message_text(code); }
  void report_misuse(const std::string& sentence) override {
    const std::string line = sentence + "\n";
    const int units =
        ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    if (units <= 0) return;
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(),
                          units);
    ::OutputDebugStringW(text.c_str());
  }
};

class RealUser32 final : public RealLibrary<User32> {
 public:
  RealUser32() {
    HMODULE m = open("user32");
    std::size_t i = 0;
    auto next = [&](auto& fn) {
      fn = resolve<std::decay_t<decltype(fn)>>(m, "user32", USER32_FUNCTIONS[i++]);
    };
    next(get_foreground_window_);
    next(is_window_);
    next(get_window_thread_process_id_);
    next(get_window_text_);
    next(get_window_rect_);
    next(get_cursor_pos_);
    next(window_from_point_);
    next(get_ancestor_);
    next(get_async_key_state_);
    next(set_cursor_pos_);
    next(send_input_);
    next(set_foreground_window_);
    next(show_window_);
    next(get_dc_);
    next(release_dc_);
    next(set_process_dpi_aware_);
    next(get_gui_resources_);
  }

  HWND GetForegroundWindow() override { return keep(ours<HWND>(get_foreground_window_())); }
  BOOL IsWindow(HWND hwnd) override { return keep(is_window_(native(hwnd))); }
  DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) override {
    ::DWORD pid = 0;
    const ::DWORD thread = get_window_thread_process_id_(native(hwnd), &pid);
    saved_error = ::GetLastError();
    if (process_id != nullptr && thread != 0) *process_id = pid;
    return thread;
  }
  int GetWindowTextW(HWND hwnd, LPWSTR text, int max_count) override {
    return keep(get_window_text_(native(hwnd), reinterpret_cast<wchar_t*>(text), max_count));
  }
  BOOL GetWindowRect(HWND hwnd, RECT* rect) override {
    return keep(get_window_rect_(native(hwnd), reinterpret_cast<::RECT*>(rect)));
  }
  BOOL GetCursorPos(POINT* point) override {
    return keep(get_cursor_pos_(reinterpret_cast<::POINT*>(point)));
  }
  HWND WindowFromPoint(POINT point) override {
    return keep(ours<HWND>(window_from_point_(::POINT{point.x, point.y})));
  }
  HWND GetAncestor(HWND hwnd, UINT flags) override {
    return keep(ours<HWND>(get_ancestor_(native(hwnd), flags)));
  }
  SHORT GetAsyncKeyState(int virtual_key) override {
    return keep(get_async_key_state_(virtual_key));
  }
  BOOL SetCursorPos(int x, int y) override { return keep(set_cursor_pos_(x, y)); }
  UINT SendInput(UINT count, const Input* inputs, int size) override {
    return keep(send_input_(count, reinterpret_cast<::INPUT*>(const_cast<Input*>(inputs)), size));
  }
  BOOL SetForegroundWindow(HWND hwnd) override {
    return keep(set_foreground_window_(native(hwnd)));
  }
  BOOL ShowWindow(HWND hwnd, int command) override {
    return keep(show_window_(native(hwnd), command));
  }
  HDC GetDC(HWND hwnd) override { return keep(ours<HDC>(get_dc_(native(hwnd)))); }
  int ReleaseDC(HWND hwnd, HDC dc) override { return keep(release_dc_(native(hwnd), native(dc))); }
  BOOL SetProcessDPIAware() override { return keep(set_process_dpi_aware_()); }
  DWORD GetGuiResources(HANDLE process, DWORD flags) override {
    return keep(get_gui_resources_(native(process), flags));
  }

 private:
  decltype(&::GetForegroundWindow) get_foreground_window_ = nullptr;
  decltype(&::IsWindow) is_window_ = nullptr;
  decltype(&::GetWindowThreadProcessId) get_window_thread_process_id_ = nullptr;
  decltype(&::GetWindowTextW) get_window_text_ = nullptr;
  decltype(&::GetWindowRect) get_window_rect_ = nullptr;
  decltype(&::GetCursorPos) get_cursor_pos_ = nullptr;
  decltype(&::WindowFromPoint) window_from_point_ = nullptr;
  decltype(&::GetAncestor) get_ancestor_ = nullptr;
  decltype(&::GetAsyncKeyState) get_async_key_state_ = nullptr;
  decltype(&::SetCursorPos) set_cursor_pos_ = nullptr;
  decltype(&::SendInput) send_input_ = nullptr;
  decltype(&::SetForegroundWindow) set_foreground_window_ = nullptr;
  decltype(&::ShowWindow) show_window_ = nullptr;
  decltype(&::GetDC) get_dc_ = nullptr;
  decltype(&::ReleaseDC) release_dc_ = nullptr;
  decltype(&::SetProcessDPIAware) set_process_dpi_aware_ = nullptr;
  decltype(&::GetGuiResources) get_gui_resources_ = nullptr;
};

class RealGdi32 final : public RealLibrary<Gdi32> {
 public:
  RealGdi32() {
    HMODULE m = open("gdi32");
    std::size_t i = 0;
    auto next = [&](auto& fn) {
      fn = resolve<std::decay_t<decltype(fn)>>(m, "gdi32", GDI32_FUNCTIONS[i++]);
    };
    next(create_compatible_dc_);
    next(create_compatible_bitmap_);
    next(create_dib_section_);
    next(gdi_flush_);
    next(select_object_);
    next(bit_blt_);
    next(get_di_bits_);
    next(delete_object_);
    next(delete_dc_);
  }

  HDC CreateCompatibleDC(HDC dc) override {
    return keep(ours<HDC>(create_compatible_dc_(native(dc))));
  }
  HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) override {
    return keep(ours<HBITMAP>(create_compatible_bitmap_(native(dc), width, height)));
  }
  HBITMAP CreateDIBSection(HDC dc, const BitmapHeader* header, UINT usage, void** bits,
                           HANDLE section, DWORD offset) override {
    return keep(
        ours<HBITMAP>(create_dib_section_(native(dc), reinterpret_cast<const ::BITMAPINFO*>(header),
                                          usage, bits, native(section), offset)));
  }
  BOOL GdiFlush() override { return keep(gdi_flush_()); }
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override {
    return keep(ours<HGDIOBJ>(select_object_(native(dc), native(object))));
  }
  BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
              DWORD raster_operation) override {
    return keep(bit_blt_(native(dest), x, y, width, height, native(source), source_x, source_y,
                         raster_operation));
  }
  int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BitmapHeader* header,
                UINT usage) override {
    return keep(get_di_bits_(native(dc), native(bitmap), start, lines, bits,
                             reinterpret_cast<::BITMAPINFO*>(header), usage));
  }
  BOOL DeleteObject(HGDIOBJ object) override { return keep(delete_object_(native(object))); }
  BOOL DeleteDC(HDC dc) override { return keep(delete_dc_(native(dc))); }

 private:
  decltype(&::CreateCompatibleDC) create_compatible_dc_ = nullptr;
  decltype(&::CreateCompatibleBitmap) create_compatible_bitmap_ = nullptr;
  decltype(&::CreateDIBSection) create_dib_section_ = nullptr;
  decltype(&::GdiFlush) gdi_flush_ = nullptr;
  decltype(&::SelectObject) select_object_ = nullptr;
  decltype(&::BitBlt) bit_blt_ = nullptr;
  decltype(&::GetDIBits) get_di_bits_ = nullptr;
  decltype(&::DeleteObject) delete_object_ = nullptr;
  decltype(&::DeleteDC) delete_dc_ = nullptr;
};

class RealWinmm final : public RealLibrary<Winmm> {
 public:
  RealWinmm() {
    HMODULE m = open("winmm");
    begin_ = resolve<PeriodFn>(m, "winmm", WINMM_FUNCTIONS[0]);
    end_ = resolve<PeriodFn>(m, "winmm", WINMM_FUNCTIONS[1]);
  }
  MMRESULT timeBeginPeriod(UINT period_ms) override { return keep<MMRESULT>(begin_(period_ms)); }
  MMRESULT timeEndPeriod(UINT period_ms) override { return keep<MMRESULT>(end_(period_ms)); }

 private:
  // Declared here rather than taken from <mmsystem.h>: UINT in, MMRESULT (UINT) out.
  using PeriodFn = ::UINT(WINAPI*)(::UINT);
  PeriodFn begin_ = nullptr;
  PeriodFn end_ = nullptr;
};

class RealKernel32 final : public RealLibrary<Kernel32> {
 public:
  RealKernel32() {
    HMODULE kernel = open("kernel32");
    HMODULE psapi = open("psapi");
    auto module = [&](const char* library) {
      return std::string(library) == "psapi" ? psapi : kernel;
    };
    std::size_t i = 0;
    auto next = [&](auto& fn) {
      const LibraryFunction& lf = KERNEL32_FUNCTIONS[i++];
      fn = resolve<std::decay_t<decltype(fn)>>(module(lf.library), lf.library, lf.function);
    };
    next(get_current_process_);
    next(get_process_memory_info_);
    next(global_memory_status_ex_);
    next(get_process_handle_count_);
    next(open_process_);
    next(wait_for_single_object_);
    next(close_handle_);
  }

  HANDLE GetCurrentProcess() override { return keep(ours<HANDLE>(get_current_process_())); }
  BOOL GetProcessMemoryInfo(HANDLE process, void* counters, DWORD size) override {
    return keep(get_process_memory_info_(native(process), counters, size));
  }
  BOOL GlobalMemoryStatusEx(void* status) override {
    return keep(global_memory_status_ex_(static_cast<::MEMORYSTATUSEX*>(status)));
  }
  BOOL GetProcessHandleCount(HANDLE process, DWORD* count) override {
    ::DWORD n = 0;
    const ::BOOL ok = get_process_handle_count_(native(process), &n);
    saved_error = ::GetLastError();
    if (count != nullptr && ok) *count = n;
    return ok;
  }
  HANDLE OpenProcess(DWORD desired_access, BOOL inherit, DWORD process_id) override {
    return keep(ours<HANDLE>(open_process_(desired_access, inherit, process_id)));
  }
  DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) override {
    return keep(wait_for_single_object_(native(handle), timeout_ms));
  }
  BOOL CloseHandle(HANDLE handle) override { return keep(close_handle_(native(handle))); }

 private:
  decltype(&::GetCurrentProcess) get_current_process_ = nullptr;
  // psapi's GetProcessMemoryInfo, declared here so that <psapi.h>'s K32 macro stays out.
  ::BOOL(WINAPI* get_process_memory_info_)(::HANDLE, void*, ::DWORD) = nullptr;
  decltype(&::GlobalMemoryStatusEx) global_memory_status_ex_ = nullptr;
  decltype(&::GetProcessHandleCount) get_process_handle_count_ = nullptr;
  decltype(&::OpenProcess) open_process_ = nullptr;
  decltype(&::WaitForSingleObject) wait_for_single_object_ = nullptr;
  decltype(&::CloseHandle) close_handle_ = nullptr;
};

class RealLoader final : public Loader {
 public:
  std::shared_ptr<User32> load_user32() override { return std::make_shared<RealUser32>(); }
  std::shared_ptr<Gdi32> load_gdi32() override { return std::make_shared<RealGdi32>(); }
  std::shared_ptr<Winmm> load_winmm() override { return std::make_shared<RealWinmm>(); }
  std::shared_ptr<Kernel32> load_kernel32() override { return std::make_shared<RealKernel32>(); }
};

}  // namespace

Loader& system_loader() {
  static RealLoader loader;
  return loader;
}

}  // namespace varn::win32
