// This machine's own process on Windows, for the simulated kernel32/psapi queries when the
// simulated desktop runs there (the cross-built tests), and the liveness of other processes.
#include "platform/sim/world_state.h"

#ifndef NOMINMAX  // libstdc++ for mingw-w64 defines it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// psapi.h needs the types of windows.h: keep it after.
#include <psapi.h>

namespace varn::sim {

std::optional<HostMemory> host_process_memory() {
  PROCESS_MEMORY_COUNTERS_EX c{};
  c.cb = sizeof c;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c),
                              c.cb)) {
    return std::nullopt;
  }
  HostMemory m;
  m.rss = c.WorkingSetSize;
  m.peak_rss = c.PeakWorkingSetSize;
  m.private_bytes = c.PrivateUsage;
  m.page_faults = c.PageFaultCount;
  return m;
}

std::optional<HostSystemMemory> host_system_memory() {
  MEMORYSTATUSEX s{};
  s.dwLength = sizeof s;
  if (!::GlobalMemoryStatusEx(&s)) return std::nullopt;
  HostSystemMemory m;
  m.total = s.ullTotalPhys;
  m.available = s.ullAvailPhys;
  m.page_total = s.ullTotalPageFile;
  m.page_available = s.ullAvailPageFile;
  m.virtual_total = s.ullTotalVirtual;
  m.virtual_available = s.ullAvailVirtual;
  return m;
}

std::optional<std::uint32_t> host_handle_count() {
  ::DWORD n = 0;  // the system's DWORD (unsigned long), not ours
  if (!::GetProcessHandleCount(::GetCurrentProcess(), &n)) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::uint32_t host_pid() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

HostProcess host_process(std::uint32_t pid) {
  const ::HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) {
    return ::GetLastError() == ERROR_INVALID_PARAMETER ? HostProcess::absent : HostProcess::running;
  }
  const ::DWORD wait = ::WaitForSingleObject(process, 0);
  ::CloseHandle(process);
  return wait == WAIT_OBJECT_0 ? HostProcess::ended : HostProcess::running;
}

}  // namespace varn::sim
