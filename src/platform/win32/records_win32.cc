// Our Win32 declarations (types.h) held against the platform's own headers at compile time:
// the width and signedness of every scalar type, the width of every handle, the size of every
// record and the offset and width of each of its members, and the value of every constant. The
// file holds no code; a mismatch stops the Windows build.
#include <cstddef>
#include <type_traits>

#include "platform/win32/types.h"

// Every constant of types.h. <windows.h> defines these names as macros, so their values are taken
// under other names (ours_<name>) before it is included and compared with the macros after.
// clang-format off
#define VARN_WIN32_CONSTANTS(X)                                                                   \
  X(INPUT_MOUSE) X(INPUT_KEYBOARD) X(INPUT_HARDWARE)                                              \
  X(KEYEVENTF_EXTENDEDKEY) X(KEYEVENTF_KEYUP) X(KEYEVENTF_UNICODE) X(KEYEVENTF_SCANCODE)          \
  X(MOUSEEVENTF_MOVE) X(MOUSEEVENTF_LEFTDOWN) X(MOUSEEVENTF_LEFTUP) X(MOUSEEVENTF_RIGHTDOWN)      \
  X(MOUSEEVENTF_RIGHTUP) X(MOUSEEVENTF_MIDDLEDOWN) X(MOUSEEVENTF_MIDDLEUP) X(MOUSEEVENTF_ABSOLUTE) \
  X(VK_LBUTTON) X(VK_RBUTTON) X(VK_MBUTTON) X(VK_RETURN) X(VK_SHIFT) X(VK_CONTROL) X(VK_MENU)     \
  X(VK_ESCAPE) X(VK_UP) X(VK_DOWN) X(VK_LSHIFT) X(VK_RSHIFT) X(VK_LCONTROL) X(VK_RCONTROL)        \
  X(VK_LMENU) X(VK_RMENU) X(VK_PACKET)                                                            \
  X(GA_PARENT) X(GA_ROOT) X(GA_ROOTOWNER)                                                         \
  X(SW_HIDE) X(SW_SHOWNORMAL) X(SW_SHOWMINIMIZED) X(SW_SHOWMAXIMIZED) X(SW_MAXIMIZE)              \
  X(SW_SHOWNOACTIVATE) X(SW_SHOW) X(SW_MINIMIZE) X(SW_SHOWMINNOACTIVE) X(SW_SHOWNA)               \
  X(SW_RESTORE) X(SW_SHOWDEFAULT) X(SW_FORCEMINIMIZE)                                             \
  X(SRCCOPY) X(CAPTUREBLT) X(DIB_RGB_COLORS) X(BI_RGB)                                            \
  X(TIMERR_NOERROR) X(TIMERR_NOCANDO)                                                             \
  X(GR_GDIOBJECTS) X(GR_USEROBJECTS)                                                              \
  X(SYNCHRONIZE) X(PROCESS_QUERY_LIMITED_INFORMATION)                                             \
  X(WAIT_OBJECT_0) X(WAIT_TIMEOUT) X(WAIT_FAILED)                                                 \
  X(ERROR_SUCCESS) X(ERROR_ACCESS_DENIED) X(ERROR_INVALID_HANDLE) X(ERROR_NOT_ENOUGH_MEMORY)      \
  X(ERROR_INVALID_PARAMETER) X(ERROR_INSUFFICIENT_BUFFER) X(ERROR_MOD_NOT_FOUND)                  \
  X(ERROR_PROC_NOT_FOUND) X(ERROR_INVALID_WINDOW_HANDLE)
// clang-format on

namespace varn::win32::header_check {
#define VARN_TAKE(name) inline constexpr auto ours_##name = ::varn::win32::name;
VARN_WIN32_CONSTANTS(VARN_TAKE)
#undef VARN_TAKE
}  // namespace varn::win32::header_check

#ifndef NOMINMAX  // libstdc++ for mingw-w64 defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types they use.
#include <mmsystem.h>
#include <psapi.h>

namespace varn::win32::header_check {

#define VARN_SAME_VALUE(name) \
  static_assert(ours_##name == static_cast<std::remove_cv_t<decltype(ours_##name)>>(name), #name);
VARN_WIN32_CONSTANTS(VARN_SAME_VALUE)
#undef VARN_SAME_VALUE

// Same width and signedness (DWORD is unsigned long there, unsigned int here: both 32 bits).
template <class Ours, class Theirs>
constexpr bool same_scalar =
    sizeof(Ours) == sizeof(Theirs) && std::is_signed_v<Ours> == std::is_signed_v<Theirs>;
static_assert(same_scalar<BOOL, ::BOOL> && same_scalar<BYTE, ::BYTE>);
static_assert(same_scalar<WORD, ::WORD> && same_scalar<SHORT, ::SHORT>);
static_assert(same_scalar<DWORD, ::DWORD> && same_scalar<UINT, ::UINT>);
static_assert(same_scalar<LONG, ::LONG> && same_scalar<DWORDLONG, ::DWORDLONG>);
static_assert(same_scalar<ULONG_PTR, ::ULONG_PTR> && same_scalar<SIZE_T, ::SIZE_T>);
static_assert(same_scalar<MMRESULT, ::MMRESULT>);
static_assert(sizeof(WCHAR) == sizeof(::WCHAR) && sizeof(LPWSTR) == sizeof(::LPWSTR));

static_assert(sizeof(HWND) == sizeof(::HWND) && sizeof(HDC) == sizeof(::HDC));
static_assert(sizeof(HGDIOBJ) == sizeof(::HGDIOBJ) && sizeof(HBITMAP) == sizeof(::HBITMAP));
static_assert(sizeof(HANDLE) == sizeof(::HANDLE));

// A member of ours at the offset and with the width of the system's member.
#define VARN_SAME_MEMBER(Ours, ours, Theirs, theirs)                \
  static_assert(offsetof(Ours, ours) == offsetof(Theirs, theirs) && \
                    sizeof(Ours::ours) == sizeof(Theirs::theirs),   \
                #Ours "::" #ours " is not " #Theirs "::" #theirs);

static_assert(sizeof(POINT) == sizeof(::POINT) && sizeof(RECT) == sizeof(::RECT));
VARN_SAME_MEMBER(POINT, x, ::POINT, x)
VARN_SAME_MEMBER(POINT, y, ::POINT, y)
VARN_SAME_MEMBER(RECT, left, ::RECT, left)
VARN_SAME_MEMBER(RECT, top, ::RECT, top)
VARN_SAME_MEMBER(RECT, right, ::RECT, right)
VARN_SAME_MEMBER(RECT, bottom, ::RECT, bottom)

static_assert(sizeof(Mouse) == sizeof(::MOUSEINPUT) && alignof(Mouse) == alignof(::MOUSEINPUT));
VARN_SAME_MEMBER(Mouse, dx, ::MOUSEINPUT, dx)
VARN_SAME_MEMBER(Mouse, dy, ::MOUSEINPUT, dy)
VARN_SAME_MEMBER(Mouse, data, ::MOUSEINPUT, mouseData)
VARN_SAME_MEMBER(Mouse, flags, ::MOUSEINPUT, dwFlags)
VARN_SAME_MEMBER(Mouse, time, ::MOUSEINPUT, time)
VARN_SAME_MEMBER(Mouse, extra, ::MOUSEINPUT, dwExtraInfo)

static_assert(sizeof(Keyboard) == sizeof(::KEYBDINPUT) &&
              alignof(Keyboard) == alignof(::KEYBDINPUT));
VARN_SAME_MEMBER(Keyboard, vk, ::KEYBDINPUT, wVk)
VARN_SAME_MEMBER(Keyboard, scan, ::KEYBDINPUT, wScan)
VARN_SAME_MEMBER(Keyboard, flags, ::KEYBDINPUT, dwFlags)
VARN_SAME_MEMBER(Keyboard, time, ::KEYBDINPUT, time)
VARN_SAME_MEMBER(Keyboard, extra, ::KEYBDINPUT, dwExtraInfo)

// The union without HARDWAREINPUT has the size of the system's union all the same.
static_assert(sizeof(Input) == sizeof(::INPUT) && alignof(Input) == alignof(::INPUT));
static_assert(sizeof(Payload) == sizeof(::INPUT) - offsetof(::INPUT, mi));
static_assert(sizeof(::HARDWAREINPUT) < sizeof(Payload));
VARN_SAME_MEMBER(Input, type, ::INPUT, type)
static_assert(offsetof(Input, payload) == offsetof(::INPUT, mi) &&
              offsetof(Input, payload) == offsetof(::INPUT, ki));

static_assert(sizeof(BitmapHeader) == sizeof(::BITMAPINFOHEADER));
VARN_SAME_MEMBER(BitmapHeader, size, ::BITMAPINFOHEADER, biSize)
VARN_SAME_MEMBER(BitmapHeader, width, ::BITMAPINFOHEADER, biWidth)
VARN_SAME_MEMBER(BitmapHeader, height, ::BITMAPINFOHEADER, biHeight)
VARN_SAME_MEMBER(BitmapHeader, planes, ::BITMAPINFOHEADER, biPlanes)
VARN_SAME_MEMBER(BitmapHeader, bits, ::BITMAPINFOHEADER, biBitCount)
VARN_SAME_MEMBER(BitmapHeader, compression, ::BITMAPINFOHEADER, biCompression)
VARN_SAME_MEMBER(BitmapHeader, image_size, ::BITMAPINFOHEADER, biSizeImage)
VARN_SAME_MEMBER(BitmapHeader, xppm, ::BITMAPINFOHEADER, biXPelsPerMeter)
VARN_SAME_MEMBER(BitmapHeader, yppm, ::BITMAPINFOHEADER, biYPelsPerMeter)
VARN_SAME_MEMBER(BitmapHeader, used, ::BITMAPINFOHEADER, biClrUsed)
VARN_SAME_MEMBER(BitmapHeader, important, ::BITMAPINFOHEADER, biClrImportant)
// Passed where GDI expects a BITMAPINFO: the header comes first in it.
static_assert(offsetof(::BITMAPINFO, bmiHeader) == 0);

static_assert(sizeof(ProcessMemoryCounters) == sizeof(::PROCESS_MEMORY_COUNTERS_EX));
VARN_SAME_MEMBER(ProcessMemoryCounters, cb, ::PROCESS_MEMORY_COUNTERS_EX, cb)
VARN_SAME_MEMBER(ProcessMemoryCounters, faults, ::PROCESS_MEMORY_COUNTERS_EX, PageFaultCount)
VARN_SAME_MEMBER(ProcessMemoryCounters, peak, ::PROCESS_MEMORY_COUNTERS_EX, PeakWorkingSetSize)
VARN_SAME_MEMBER(ProcessMemoryCounters, rss, ::PROCESS_MEMORY_COUNTERS_EX, WorkingSetSize)
VARN_SAME_MEMBER(ProcessMemoryCounters, pp, ::PROCESS_MEMORY_COUNTERS_EX, QuotaPeakPagedPoolUsage)
VARN_SAME_MEMBER(ProcessMemoryCounters, p, ::PROCESS_MEMORY_COUNTERS_EX, QuotaPagedPoolUsage)
VARN_SAME_MEMBER(ProcessMemoryCounters, np, ::PROCESS_MEMORY_COUNTERS_EX,
                 QuotaPeakNonPagedPoolUsage)
VARN_SAME_MEMBER(ProcessMemoryCounters, n, ::PROCESS_MEMORY_COUNTERS_EX, QuotaNonPagedPoolUsage)
VARN_SAME_MEMBER(ProcessMemoryCounters, page, ::PROCESS_MEMORY_COUNTERS_EX, PagefileUsage)
VARN_SAME_MEMBER(ProcessMemoryCounters, peakpage, ::PROCESS_MEMORY_COUNTERS_EX, PeakPagefileUsage)
VARN_SAME_MEMBER(ProcessMemoryCounters, private_usage, ::PROCESS_MEMORY_COUNTERS_EX, PrivateUsage)

static_assert(sizeof(MemoryStatus) == sizeof(::MEMORYSTATUSEX));
VARN_SAME_MEMBER(MemoryStatus, length, ::MEMORYSTATUSEX, dwLength)
VARN_SAME_MEMBER(MemoryStatus, load, ::MEMORYSTATUSEX, dwMemoryLoad)
VARN_SAME_MEMBER(MemoryStatus, total, ::MEMORYSTATUSEX, ullTotalPhys)
VARN_SAME_MEMBER(MemoryStatus, available, ::MEMORYSTATUSEX, ullAvailPhys)
VARN_SAME_MEMBER(MemoryStatus, page, ::MEMORYSTATUSEX, ullTotalPageFile)
VARN_SAME_MEMBER(MemoryStatus, availpage, ::MEMORYSTATUSEX, ullAvailPageFile)
VARN_SAME_MEMBER(MemoryStatus, total_virtual, ::MEMORYSTATUSEX, ullTotalVirtual)
VARN_SAME_MEMBER(MemoryStatus, availvirtual, ::MEMORYSTATUSEX, ullAvailVirtual)
VARN_SAME_MEMBER(MemoryStatus, extended, ::MEMORYSTATUSEX, ullAvailExtendedVirtual)

#undef VARN_SAME_MEMBER

}  // namespace varn::win32::header_check
