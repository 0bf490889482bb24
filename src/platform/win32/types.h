// Our own declarations of the Win32 types, records and constants the program hands to Windows.
// No platform header is included: every size and offset below is pinned with static_assert
// against the published layout of 64-bit Windows, so the records can be passed to the real
// functions as they are.
//
//   win32::Input down = win32::make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN);
//   user32.SendInput(1, &down, sizeof(win32::Input));          // size is 40
//   win32::RECT r{};
//   if (user32.GetWindowRect(hwnd, &r) == 0) return;
//
// The names are the Win32 ones so the code reads like the system's documentation. <windows.h>
// defines many of these constants as macros: a file that includes it (only the *_win32.cc files)
// must include it after this header and not use these constants by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>

namespace varn::win32 {

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using DWORDLONG = std::uint64_t;
using ULONG_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using MMRESULT = UINT;

// A handle: the pointer-sized value exactly as the system returned it; 0 is the null handle.
// Each kind of handle is its own type, so a device context cannot be passed where a window is
// expected. `HBITMAP` converts to `HGDIOBJ` as it does in Win32.
template <class Tag>
struct Handle {
  std::uintptr_t value = 0;

  constexpr Handle() = default;
  constexpr explicit Handle(std::uintptr_t v) noexcept : value(v) {}
  constexpr explicit operator bool() const noexcept { return value != 0; }
  friend constexpr bool operator==(const Handle&, const Handle&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Handle& h) {
    const auto flags = out.flags();
    out << "0x" << std::hex << h.value;
    out.flags(flags);
    return out;
  }
};

using HWND = Handle<struct WindowTag>;
using HDC = Handle<struct DeviceContextTag>;
using HGDIOBJ = Handle<struct GdiObjectTag>;
using HANDLE = Handle<struct KernelObjectTag>;
struct HBITMAP : HGDIOBJ {
  using HGDIOBJ::HGDIOBJ;
};

static_assert(sizeof(HWND) == sizeof(void*) && sizeof(HDC) == sizeof(void*));
static_assert(sizeof(HGDIOBJ) == sizeof(void*) && sizeof(HBITMAP) == sizeof(void*));
static_assert(sizeof(HANDLE) == sizeof(void*));

// The value SelectObject returns for an error: the pointer value with all bits set.
inline constexpr HGDIOBJ HGDI_ERROR{~std::uintptr_t{0}};
// GetCurrentProcess's pseudo-handle, (HANDLE)-1; it is never closed.
inline constexpr HANDLE CURRENT_PROCESS{~std::uintptr_t{0}};

// ---------------------------------------------------------------------------------------------
// Records. All are trivial C-like structs; value-initialise them ({}) or use the builders below.

struct POINT {
  LONG x;
  LONG y;
  friend bool operator==(const POINT&, const POINT&) = default;
};

// right and bottom are exclusive.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
  friend bool operator==(const RECT&, const RECT&) = default;
};

// MOUSEINPUT.
struct Mouse {
  LONG dx;          // dx
  LONG dy;          // dy
  DWORD data;       // mouseData
  DWORD flags;      // dwFlags
  DWORD time;       // time
  ULONG_PTR extra;  // dwExtraInfo (4 bytes of padding before it)
};

// KEYBDINPUT.
struct Keyboard {
  WORD vk;          // wVk
  WORD scan;        // wScan
  DWORD flags;      // dwFlags
  DWORD time;       // time
  ULONG_PTR extra;  // dwExtraInfo (4 bytes of padding before it)
};

// The union inside INPUT. HARDWAREINPUT is smaller than both members and is left out.
union Payload {
  Mouse mouse;
  Keyboard keyboard;
};

// INPUT: `type` names the member of `payload` that is used (INPUT_MOUSE or INPUT_KEYBOARD).
struct Input {
  DWORD type;       // type (4 bytes of padding after it)
  Payload payload;  // the union
};

// BITMAPINFOHEADER; passed where GDI expects a BITMAPINFO (no colour table is needed for
// 32 bits per pixel with BI_RGB). A negative height means rows stored top-down.
struct BitmapHeader {
  DWORD size;         // biSize
  LONG width;         // biWidth
  LONG height;        // biHeight
  WORD planes;        // biPlanes
  WORD bits;          // biBitCount
  DWORD compression;  // biCompression
  DWORD image_size;   // biSizeImage
  LONG xppm;          // biXPelsPerMeter
  LONG yppm;          // biYPelsPerMeter
  DWORD used;         // biClrUsed
  DWORD important;    // biClrImportant
};

// PROCESS_MEMORY_COUNTERS_EX (psapi), bytes unless noted.
struct ProcessMemoryCounters {
  DWORD cb;              // size of the record, set before the call
  DWORD faults;          // PageFaultCount (a count)
  SIZE_T peak;           // PeakWorkingSetSize
  SIZE_T rss;            // WorkingSetSize
  SIZE_T pp;             // QuotaPeakPagedPoolUsage
  SIZE_T p;              // QuotaPagedPoolUsage
  SIZE_T np;             // QuotaPeakNonPagedPoolUsage
  SIZE_T n;              // QuotaNonPagedPoolUsage
  SIZE_T page;           // PagefileUsage
  SIZE_T peakpage;       // PeakPagefileUsage
  SIZE_T private_usage;  // PrivateUsage
};

// MEMORYSTATUSEX (kernel32), bytes unless noted.
struct MemoryStatus {
  DWORD length;             // size of the record, set before the call
  DWORD load;               // dwMemoryLoad, percent
  DWORDLONG total;          // ullTotalPhys
  DWORDLONG available;      // ullAvailPhys
  DWORDLONG page;           // ullTotalPageFile
  DWORDLONG availpage;      // ullAvailPageFile
  DWORDLONG total_virtual;  // ullTotalVirtual
  DWORDLONG availvirtual;   // ullAvailVirtual
  DWORDLONG extended;       // ullAvailExtendedVirtual
};

// The layouts of 64-bit Windows.
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16);
static_assert(sizeof(Mouse) == 32 && alignof(Mouse) == 8);
static_assert(offsetof(Mouse, dx) == 0 && offsetof(Mouse, dy) == 4 && offsetof(Mouse, data) == 8);
static_assert(offsetof(Mouse, flags) == 12 && offsetof(Mouse, time) == 16);
static_assert(offsetof(Mouse, extra) == 24);
static_assert(sizeof(Keyboard) == 24 && alignof(Keyboard) == 8);
static_assert(offsetof(Keyboard, vk) == 0 && offsetof(Keyboard, scan) == 2);
static_assert(offsetof(Keyboard, flags) == 4 && offsetof(Keyboard, time) == 8);
static_assert(offsetof(Keyboard, extra) == 16);
static_assert(sizeof(Payload) == 32 && alignof(Payload) == 8);
static_assert(sizeof(Input) == 40 && offsetof(Input, type) == 0 && offsetof(Input, payload) == 8);
static_assert(sizeof(BitmapHeader) == 40);
static_assert(offsetof(BitmapHeader, width) == 4 && offsetof(BitmapHeader, height) == 8);
static_assert(offsetof(BitmapHeader, planes) == 12 && offsetof(BitmapHeader, bits) == 14);
static_assert(offsetof(BitmapHeader, compression) == 16);
static_assert(offsetof(BitmapHeader, image_size) == 20 && offsetof(BitmapHeader, xppm) == 24);
static_assert(offsetof(BitmapHeader, yppm) == 28 && offsetof(BitmapHeader, used) == 32);
static_assert(offsetof(BitmapHeader, important) == 36);
static_assert(sizeof(ProcessMemoryCounters) == 80 && offsetof(ProcessMemoryCounters, peak) == 8);
static_assert(offsetof(ProcessMemoryCounters, rss) == 16);
static_assert(offsetof(ProcessMemoryCounters, private_usage) == 72);
static_assert(sizeof(MemoryStatus) == 64 && offsetof(MemoryStatus, total) == 8);
static_assert(offsetof(MemoryStatus, available) == 16 && offsetof(MemoryStatus, extended) == 56);

// ---------------------------------------------------------------------------------------------
// Constants.

// Input record types and flags.
inline constexpr DWORD INPUT_MOUSE = 0;
inline constexpr DWORD INPUT_KEYBOARD = 1;
inline constexpr DWORD INPUT_HARDWARE = 2;

inline constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
inline constexpr DWORD KEYEVENTF_UNICODE = 0x0004;
inline constexpr DWORD KEYEVENTF_SCANCODE = 0x0008;

inline constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
inline constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
inline constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
inline constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;

// Virtual-key codes the program reads with GetAsyncKeyState or that input holds down.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_PACKET = 0xE7;  // what a KEYEVENTF_UNICODE event reports as its key

// GetAsyncKeyState: the key is down (bit 15), pressed since the previous query (bit 0).
inline constexpr SHORT KEY_DOWN_BIT = static_cast<SHORT>(0x8000);
inline constexpr SHORT KEY_PRESSED_SINCE_QUERY_BIT = 0x0001;

// GetAncestor.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr int SW_FORCEMINIMIZE = 11;

// GDI.
inline constexpr DWORD SRCCOPY = 0x00CC0020;  // 13369376
inline constexpr DWORD CAPTUREBLT = 0x40000000;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD BI_RGB = 0;

// winmm.
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

// GetGuiResources.
inline constexpr DWORD GR_GDIOBJECTS = 0;
inline constexpr DWORD GR_USEROBJECTS = 1;

// Processes and waits.
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Last-error values.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// ---------------------------------------------------------------------------------------------
// Builders. Windows reads the whole record, padding included, so every record starts as all
// zero bytes and only the named fields are set.

// A mouse record with `flags` only: no coordinates, so the event happens where the cursor is.
inline Input make_mouse_input(DWORD flags) {
  Input input;
  std::memset(&input, 0, sizeof input);
  input.type = INPUT_MOUSE;
  input.payload.mouse.flags = flags;
  return input;
}

// A keyboard record with `scan` (a scan code, or a UTF-16 unit with KEYEVENTF_UNICODE) and
// `flags`; vk, time and extra stay 0.
inline Input make_keyboard_input(WORD scan, DWORD flags) {
  Input input;
  std::memset(&input, 0, sizeof input);
  input.type = INPUT_KEYBOARD;
  input.payload.keyboard.scan = scan;
  input.payload.keyboard.flags = flags;
  return input;
}

// A BitmapHeader for 32-bit BI_RGB pixels; a negative `height` stores rows top-down.
inline BitmapHeader make_bitmap_header(LONG width, LONG height) {
  BitmapHeader header;
  std::memset(&header, 0, sizeof header);
  header.size = sizeof(BitmapHeader);
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bits = 32;
  header.compression = BI_RGB;
  return header;
}

}  // namespace varn::win32

template <class Tag>
struct std::hash<varn::win32::Handle<Tag>> {
  std::size_t operator()(const varn::win32::Handle<Tag>& h) const noexcept {
    return std::hash<std::uintptr_t>{}(h.value);
  }
};

template <>
struct std::hash<varn::win32::HBITMAP> {
  std::size_t operator()(const varn::win32::HBITMAP& h) const noexcept {
    return std::hash<std::uintptr_t>{}(h.value);
  }
};
