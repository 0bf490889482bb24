// The functions of each bound library, in binding order, as the loaders bind them. The order is
// the order of the interfaces in bindings.h; a loader binds them one after another and names the
// first that is missing.
#pragma once

#include <array>

namespace varn::win32 {

inline constexpr std::array<const char*, 17> kUser32Functions{
    "GetForegroundWindow", "IsWindow",       "GetWindowThreadProcessId",
    "GetWindowTextW",      "GetWindowRect",  "GetCursorPos",
    "WindowFromPoint",     "GetAncestor",    "GetAsyncKeyState",
    "SetCursorPos",        "SendInput",      "SetForegroundWindow",
    "ShowWindow",          "GetDC",          "ReleaseDC",
    "SetProcessDPIAware",  "GetGuiResources"};

inline constexpr std::array<const char*, 9> kGdi32Functions{
    "CreateCompatibleDC", "CreateCompatibleBitmap", "CreateDIBSection",
    "GdiFlush",           "SelectObject",           "BitBlt",
    "GetDIBits",          "DeleteObject",           "DeleteDC"};

inline constexpr std::array<const char*, 2> kWinmmFunctions{"timeBeginPeriod", "timeEndPeriod"};

// kernel32 and psapi are opened first (in that order), then these are bound in this order.
struct LibraryFunction {
  const char* library;
  const char* function;
};
inline constexpr std::array<LibraryFunction, 7> kKernel32Functions{{
    {"kernel32", "GetCurrentProcess"},
    {"psapi", "GetProcessMemoryInfo"},
    {"kernel32", "GlobalMemoryStatusEx"},
    {"kernel32", "GetProcessHandleCount"},
    {"kernel32", "OpenProcess"},
    {"kernel32", "WaitForSingleObject"},
    {"kernel32", "CloseHandle"},
}};

}  // namespace varn::win32
