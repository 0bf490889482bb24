// The binding interfaces: one abstract class per system library, with exactly the functions,
// parameter and result types the program binds, under their Win32 names. On Windows they call
// the real DLL functions (bindings_win32.cc); on this machine sim::World serves them.
//
//   win32::Loader& loader = win32::system_loader();   // or world.loader() in a test
//   std::shared_ptr<win32::User32> user32 = loader.load_user32();  // OsError if missing
//   user32->set_last_error(0);                       // clear before a call whose error we read
//   if (user32->SetCursorPos(x, y) == 0) detail = user32->system_message(user32->last_error());
//   win32::HWND front = user32->GetForegroundWindow();
//
// Last-error capture: every call through a binding saves the calling thread's last-error value
// right after the call, before any other system call can change it; `last_error()` reads that
// saved value back on the same thread, and `set_last_error` sets the thread's value before the
// next call. A successful call may leave the value as it was, as Windows does.
#pragma once

#include <memory>
#include <string>

#include "core/error.h"
#include "platform/win32/types.h"

namespace varn::win32 {

// What every bound library offers besides its functions.
class Library {
 public:
  virtual ~Library() = default;

  // The calling thread's last-error value as the latest call through a binding left it.
  virtual DWORD last_error() const = 0;
  // Sets the calling thread's last-error value (0 before a call whose error code is read).
  virtual void set_last_error(DWORD code) = 0;
  // The system's message text for an error code, UTF-8, as the system message table gives it
  // (often ending in "\r\n"; callers trim). Empty when the system has no text for the code.
  virtual std::string system_message(DWORD code) const = 0;
  // Records a misuse by the program that no call shows, such as objects it must leave behind: the
  // simulated desktop lists it among its misuses; on Windows it goes to the debugger output. One
  // UTF-8 sentence.
  virtual void report_misuse(const std::string& sentence) = 0;
};

// user32, in binding order. The first fifteen are bound by the desktop layer; SetProcessDPIAware
// is the start-up's and GetGuiResources the health monitor's.
class User32 : public Library {
 public:
  virtual HWND GetForegroundWindow() = 0;
  virtual BOOL IsWindow(HWND hwnd) = 0;
  // Returns the owning thread's id (0 when there is none) and stores the process id in
  // `*process_id` when the pointer is not null.
  virtual DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) = 0;
  // Copies at most max_count - 1 units and a NUL; returns the units copied.
  virtual int GetWindowTextW(HWND hwnd, LPWSTR text, int max_count) = 0;
  virtual BOOL GetWindowRect(HWND hwnd, RECT* rect) = 0;
  virtual BOOL GetCursorPos(POINT* point) = 0;
  virtual HWND WindowFromPoint(POINT point) = 0;
  virtual HWND GetAncestor(HWND hwnd, UINT flags) = 0;
  virtual SHORT GetAsyncKeyState(int virtual_key) = 0;
  virtual BOOL SetCursorPos(int x, int y) = 0;
  // `size` is the size of one record, sizeof(Input) = 40; returns the events inserted.
  virtual UINT SendInput(UINT count, const Input* inputs, int size) = 0;
  virtual BOOL SetForegroundWindow(HWND hwnd) = 0;
  virtual BOOL ShowWindow(HWND hwnd, int command) = 0;
  virtual HDC GetDC(HWND hwnd) = 0;
  virtual int ReleaseDC(HWND hwnd, HDC dc) = 0;
  virtual BOOL SetProcessDPIAware() = 0;
  virtual DWORD GetGuiResources(HANDLE process, DWORD flags) = 0;
};

// gdi32, in binding order. Handle-returning calls give the null handle on failure.
class Gdi32 : public Library {
 public:
  virtual HDC CreateCompatibleDC(HDC dc) = 0;
  virtual HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) = 0;
  // `*bits` receives the address of the section's pixels (null on failure).
  virtual HBITMAP CreateDIBSection(HDC dc, const BitmapHeader* header, UINT usage, void** bits,
                                   HANDLE section, DWORD offset) = 0;
  virtual BOOL GdiFlush() = 0;
  // Returns the previously selected object; null or HGDI_ERROR on failure.
  virtual HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) = 0;
  virtual BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                      int source_y, DWORD raster_operation) = 0;
  // Returns the number of scan lines copied, 0 on failure.
  virtual int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                        BitmapHeader* header, UINT usage) = 0;
  virtual BOOL DeleteObject(HGDIOBJ object) = 0;
  virtual BOOL DeleteDC(HDC dc) = 0;
};

// winmm, in binding order. Results are MMRESULT: TIMERR_NOERROR (0) or a refusal.
class Winmm : public Library {
 public:
  virtual MMRESULT timeBeginPeriod(UINT period_ms) = 0;
  virtual MMRESULT timeEndPeriod(UINT period_ms) = 0;
};

// kernel32 and psapi (GetProcessMemoryInfo), in binding order.
class Kernel32 : public Library {
 public:
  // The pseudo-handle CURRENT_PROCESS; it is never closed.
  virtual HANDLE GetCurrentProcess() = 0;
  // psapi. `counters` points to a ProcessMemoryCounters whose `cb` is `size`.
  virtual BOOL GetProcessMemoryInfo(HANDLE process, void* counters, DWORD size) = 0;
  // `status` points to a MemoryStatus whose `length` is set.
  virtual BOOL GlobalMemoryStatusEx(void* status) = 0;
  virtual BOOL GetProcessHandleCount(HANDLE process, DWORD* count) = 0;
  virtual HANDLE OpenProcess(DWORD desired_access, BOOL inherit, DWORD process_id) = 0;
  virtual DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) = 0;
  virtual BOOL CloseHandle(HANDLE handle) = 0;
};

// The four libraries bound and ready, as sim::World hands them out. A null member is a library
// that is not bound (yet).
struct Bindings {
  std::shared_ptr<User32> user32;
  std::shared_ptr<Gdi32> gdi32;
  std::shared_ptr<Winmm> winmm;
  std::shared_ptr<Kernel32> kernel32;
};

// A library loaded but one of its functions is not there. It is an OsError, so callers that
// treat every binding failure alike catch it with the rest.
class MissingFunction : public OsError {
 public:
  using OsError::OsError;
};

// Loads a system library and binds every function of its interface once, in the order above.
// A library that cannot be loaded throws OsError "Cannot load the Windows library user32.dll.";
// a function that is missing throws MissingFunction "The Windows library user32.dll has no
// function SendInput.". Each successful load returns a new binding object; the libraries stay
// loaded for the life of the process.
class Loader {
 public:
  virtual ~Loader() = default;
  virtual std::shared_ptr<User32> load_user32() = 0;
  virtual std::shared_ptr<Gdi32> load_gdi32() = 0;
  virtual std::shared_ptr<Winmm> load_winmm() = 0;
  // kernel32 first, then psapi.
  virtual std::shared_ptr<Kernel32> load_kernel32() = 0;
};

// This machine's libraries: the real DLLs on Windows, the process-wide simulated desktop
// (sim::default_world()) everywhere else. Lives until the process ends.
Loader& system_loader();

// The two failure sentences of a loader, shared by every implementation.
std::string library_missing_text(const std::string& library);
std::string function_missing_text(const std::string& library, const std::string& function);

}  // namespace varn::win32
