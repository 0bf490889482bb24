// The binding interfaces served by sim::World: each function goes through State::serve (call
// log, hooks, injected failures) to the model's behaviour, and the loader applies the injected
// load failures and missing functions.
#include "platform/sim/world_state.h"
#include "platform/win32/function_names.h"

namespace varn::sim {

namespace {

using win32::BitmapHeader;
using win32::Input;
using win32::LPWSTR;
using win32::MMRESULT;

using S = World::State;

// Last-error capture and messages, shared by the four libraries.
template <class Interface>
class SimLibrary : public Interface {
 public:
  explicit SimLibrary(S& state) : s_(state) {}

  DWORD last_error() const override {
    return s_.serve<DWORD>("GetLastError", {}, [&] { return s_.thread_error(); });
  }
  void set_last_error(DWORD code) override {
    s_.serve<DWORD>("SetLastError", {code}, [&] {
      s_.set_thread_error(code);
      return code;
    });
  }
  std::string system_message(DWORD code) const override {
    std::lock_guard lock(s_.mutex);
    const auto it = s_.messages.find(code);
    return it == s_.messages.end() ? std::string() : it->second;
  }
  void report_misuse(const std::string& sentence) override {
    std::lock_guard lock(s_.mutex);
    s_.misuse(sentence);
  }

 protected:
  S& s_;
};

class SimUser32 final : public SimLibrary<win32::User32> {
 public:
  using SimLibrary::SimLibrary;

  HWND GetForegroundWindow() override {
    return s_.serve<HWND>("GetForegroundWindow", {}, [&] { return s_.get_foreground_window(); });
  }
  BOOL IsWindow(HWND hwnd) override {
    return s_.serve<BOOL>("IsWindow", {S::arg(hwnd)}, [&] { return s_.is_window_call(hwnd); });
  }
  DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) override {
    return s_.serve<DWORD>("GetWindowThreadProcessId", {S::arg(hwnd), S::arg(process_id)},
                           [&] { return s_.get_window_thread_process_id(hwnd, process_id); });
  }
  int GetWindowTextW(HWND hwnd, LPWSTR text, int max_count) override {
    return s_.serve<int>("GetWindowTextW", {S::arg(hwnd), S::arg(text), max_count},
                         [&] { return s_.get_window_text(hwnd, text, max_count); });
  }
  BOOL GetWindowRect(HWND hwnd, RECT* rect) override {
    return s_.serve<BOOL>("GetWindowRect", {S::arg(hwnd), S::arg(rect)},
                          [&] { return s_.get_window_rect(hwnd, rect); });
  }
  BOOL GetCursorPos(POINT* point) override {
    return s_.serve<BOOL>("GetCursorPos", {S::arg(point)},
                          [&] { return s_.get_cursor_pos(point); });
  }
  HWND WindowFromPoint(POINT point) override {
    return s_.serve<HWND>("WindowFromPoint", {point.x, point.y},
                          [&] { return s_.window_from_point(point); });
  }
  HWND GetAncestor(HWND hwnd, UINT flags) override {
    return s_.serve<HWND>("GetAncestor", {S::arg(hwnd), flags},
                          [&] { return s_.get_ancestor(hwnd, flags); });
  }
  SHORT GetAsyncKeyState(int virtual_key) override {
    return s_.serve<SHORT>("GetAsyncKeyState", {virtual_key},
                           [&] { return s_.get_async_key_state(virtual_key); });
  }
  BOOL SetCursorPos(int x, int y) override {
    return s_.serve<BOOL>("SetCursorPos", {x, y}, [&] { return s_.set_cursor_pos(x, y); });
  }
  UINT SendInput(UINT count, const Input* inputs, int size) override {
    return s_.serve<UINT>("SendInput", {count, S::arg(inputs), size},
                          [&](const Failure* injected, std::size_t call) {
                            return s_.send_input(count, inputs, size, injected, call);
                          });
  }
  BOOL SetForegroundWindow(HWND hwnd) override {
    return s_.serve<BOOL>("SetForegroundWindow", {S::arg(hwnd)},
                          [&] { return s_.set_foreground_window(hwnd); });
  }
  BOOL ShowWindow(HWND hwnd, int command) override {
    return s_.serve<BOOL>("ShowWindow", {S::arg(hwnd), command},
                          [&] { return s_.show_window(hwnd, command); });
  }
  HDC GetDC(HWND hwnd) override {
    return s_.serve<HDC>("GetDC", {S::arg(hwnd)}, [&] { return s_.get_dc(hwnd); });
  }
  int ReleaseDC(HWND hwnd, HDC dc) override {
    return s_.serve<int>("ReleaseDC", {S::arg(hwnd), S::arg(dc)},
                         [&] { return s_.release_dc(hwnd, dc); });
  }
  BOOL SetProcessDPIAware() override {
    return s_.serve<BOOL>("SetProcessDPIAware", {}, [&] { return s_.set_process_dpi_aware(); });
  }
  DWORD GetGuiResources(HANDLE process, DWORD flags) override {
    return s_.serve<DWORD>("GetGuiResources", {S::arg(process), flags},
                           [&] { return s_.get_gui_resources(process, flags); });
  }
};

class SimGdi32 final : public SimLibrary<win32::Gdi32> {
 public:
  using SimLibrary::SimLibrary;

  HDC CreateCompatibleDC(HDC dc) override {
    return s_.serve<HDC>("CreateCompatibleDC", {S::arg(dc)},
                         [&] { return s_.create_compatible_dc(dc); });
  }
  HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) override {
    return s_.serve<HBITMAP>("CreateCompatibleBitmap", {S::arg(dc), width, height},
                             [&] { return s_.create_compatible_bitmap(dc, width, height); });
  }
  HBITMAP CreateDIBSection(HDC dc, const BitmapHeader* header, UINT usage, void** bits,
                           HANDLE section, DWORD offset) override {
    if (bits != nullptr) *bits = nullptr;  // also when the failure is injected
    return s_.serve<HBITMAP>(
        "CreateDIBSection",
        {S::arg(dc), S::arg(header), usage, S::arg(bits), S::arg(section), offset},
        [&] { return s_.create_dib_section(dc, header, usage, bits, section, offset); });
  }
  BOOL GdiFlush() override {
    return s_.serve<BOOL>("GdiFlush", {}, [&] { return s_.gdi_flush(); });
  }
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override {
    return s_.serve<HGDIOBJ>("SelectObject", {S::arg(dc), S::arg(object)},
                             [&] { return s_.select_object(dc, object); });
  }
  BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x, int source_y,
              DWORD raster_operation) override {
    return s_.serve<BOOL>(
        "BitBlt",
        {S::arg(dest), x, y, width, height, S::arg(source), source_x, source_y, raster_operation},
        [&] {
          return s_.bit_blt(dest, x, y, width, height, source, source_x, source_y,
                            raster_operation);
        });
  }
  int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BitmapHeader* header,
                UINT usage) override {
    return s_.serve<int>(
        "GetDIBits",
        {S::arg(dc), S::arg(bitmap), start, lines, S::arg(bits), S::arg(header), usage},
        [&] { return s_.get_di_bits(dc, bitmap, start, lines, bits, header, usage); });
  }
  BOOL DeleteObject(HGDIOBJ object) override {
    return s_.serve<BOOL>("DeleteObject", {S::arg(object)},
                          [&] { return s_.delete_object(object); });
  }
  BOOL DeleteDC(HDC dc) override {
    return s_.serve<BOOL>("DeleteDC", {S::arg(dc)}, [&] { return s_.delete_dc(dc); });
  }
};

class SimWinmm final : public SimLibrary<win32::Winmm> {
 public:
  using SimLibrary::SimLibrary;

  MMRESULT timeBeginPeriod(UINT period_ms) override {
    return s_.serve<MMRESULT>("timeBeginPeriod", {period_ms},
                              [&] { return s_.time_begin_period(period_ms); });
  }
  MMRESULT timeEndPeriod(UINT period_ms) override {
    return s_.serve<MMRESULT>("timeEndPeriod", {period_ms},
                              [&] { return s_.time_end_period(period_ms); });
  }
};

class SimKernel32 final : public SimLibrary<win32::Kernel32> {
 public:
  using SimLibrary::SimLibrary;

  HANDLE GetCurrentProcess() override {
    return s_.serve<HANDLE>("GetCurrentProcess", {}, [&] { return s_.get_current_process(); });
  }
  BOOL GetProcessMemoryInfo(HANDLE process, void* counters, DWORD size) override {
    return s_.serve<BOOL>("GetProcessMemoryInfo", {S::arg(process), S::arg(counters), size},
                          [&] { return s_.get_process_memory_info(process, counters, size); });
  }
  BOOL GlobalMemoryStatusEx(void* status) override {
    return s_.serve<BOOL>("GlobalMemoryStatusEx", {S::arg(status)},
                          [&] { return s_.global_memory_status_ex(status); });
  }
  BOOL GetProcessHandleCount(HANDLE process, DWORD* count) override {
    return s_.serve<BOOL>("GetProcessHandleCount", {S::arg(process), S::arg(count)},
                          [&] { return s_.get_process_handle_count(process, count); });
  }
  HANDLE OpenProcess(DWORD desired_access, BOOL inherit, DWORD process_id) override {
    return s_.serve<HANDLE>("OpenProcess", {desired_access, inherit, process_id},
                            [&] { return s_.open_process(desired_access, inherit, process_id); });
  }
  DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) override {
    return s_.serve<DWORD>("WaitForSingleObject", {S::arg(handle), timeout_ms},
                           [&] { return s_.wait_for_single_object(handle, timeout_ms); });
  }
  BOOL CloseHandle(HANDLE handle) override {
    return s_.serve<BOOL>("CloseHandle", {S::arg(handle)}, [&] { return s_.close_handle(handle); });
  }
};

class SimLoader final : public win32::Loader {
 public:
  explicit SimLoader(S& state) : s_(state) {}

  std::shared_ptr<win32::User32> load_user32() override {
    std::lock_guard lock(s_.mutex);
    open("user32");
    for (const char* f : win32::USER32_FUNCTIONS) bind("user32", f);
    return std::make_shared<SimUser32>(s_);
  }
  std::shared_ptr<win32::Gdi32> load_gdi32() override {
    std::lock_guard lock(s_.mutex);
    open("gdi32");
    for (const char* f : win32::GDI32_FUNCTIONS) bind("gdi32", f);
    return std::make_shared<SimGdi32>(s_);
  }
  std::shared_ptr<win32::Winmm> load_winmm() override {
    std::lock_guard lock(s_.mutex);
    open("winmm");
    for (const char* f : win32::WINMM_FUNCTIONS) bind("winmm", f);
    return std::make_shared<SimWinmm>(s_);
  }
  std::shared_ptr<win32::Kernel32> load_kernel32() override {
    std::lock_guard lock(s_.mutex);
    open("kernel32");
    open("psapi");
    for (const auto& lf : win32::KERNEL32_FUNCTIONS) bind(lf.library, lf.function);
    return std::make_shared<SimKernel32>(s_);
  }

 private:
  void open(const std::string& library) {
    LoadRules& rules = s_.load_rules[library];
    ++rules.attempts;
    if (rules.fail_count != 0) {
      if (rules.fail_count > 0) --rules.fail_count;
      s_.set_thread_error(win32::ERROR_MOD_NOT_FOUND);
      throw OsError(
          win32::library_missing_text(library + ".dll"),
          std::error_code(static_cast<int>(win32::ERROR_MOD_NOT_FOUND), std::system_category()));
    }
    ++rules.loads;
  }
  void bind(const std::string& library, const char* function) {
    const LoadRules& rules = s_.load_rules[library];
    if (rules.missing.count(function)) {
      s_.set_thread_error(win32::ERROR_PROC_NOT_FOUND);
      throw win32::MissingFunction(
          win32::function_missing_text(library + ".dll", function),
          std::error_code(static_cast<int>(win32::ERROR_PROC_NOT_FOUND), std::system_category()));
    }
  }

  S& s_;
};

}  // namespace

std::unique_ptr<win32::Loader> make_sim_loader(S& state) {
  return std::make_unique<SimLoader>(state);
}
std::shared_ptr<win32::User32> make_sim_user32(S& state) {
  return std::make_shared<SimUser32>(state);
}
std::shared_ptr<win32::Gdi32> make_sim_gdi32(S& state) { return std::make_shared<SimGdi32>(state); }
std::shared_ptr<win32::Winmm> make_sim_winmm(S& state) { return std::make_shared<SimWinmm>(state); }
std::shared_ptr<win32::Kernel32> make_sim_kernel32(S& state) {
  return std::make_shared<SimKernel32>(state);
}

}  // namespace varn::sim
