// winmm timer periods, the kernel32/psapi process queries and the user32 process calls of the
// simulated desktop. Queries about the program itself read this machine's own process; other
// processes are the model's.
#include <cstring>

#include "platform/sim/world_state.h"

namespace varn::sim {

namespace {

// The largest period timeBeginPeriod accepts (the maximum timer resolution of Windows).
constexpr UINT kMaxPeriodMs = 1000000;

// 128 TiB, the user address space of a 64-bit Windows process.
constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;

}  // namespace

// The queries below answer only for the program's own process: another process's handle is
// refused as Windows refuses a handle without query access, anything else as an invalid handle.
bool World::State::own_process(HANDLE process) {
  if (is_self(process)) return true;
  set_thread_error(kernel_handles.count(process) ? win32::ERROR_ACCESS_DENIED
                                                 : win32::ERROR_INVALID_HANDLE);
  return false;
}

// ---------------------------------------------------------------------------------------------
// winmm

win32::MMRESULT World::State::time_begin_period(UINT period) {
  if (period == 0 || period > kMaxPeriodMs) return win32::TIMERR_NOCANDO;
  ++periods[period];
  return win32::TIMERR_NOERROR;
}

win32::MMRESULT World::State::time_end_period(UINT period) {
  const auto it = periods.find(period);
  if (it == periods.end() || it->second == 0) return win32::TIMERR_NOCANDO;
  if (--it->second == 0) periods.erase(it);
  return win32::TIMERR_NOERROR;
}

// ---------------------------------------------------------------------------------------------
// user32 process calls

BOOL World::State::set_process_dpi_aware() {
  dpi = true;
  return 1;
}

DWORD World::State::get_gui_resources(HANDLE process, DWORD flags) {
  if (!own_process(process)) return 0;
  if (flags == win32::GR_GDIOBJECTS) return static_cast<DWORD>(dcs.size() + bitmaps.size());
  if (flags == win32::GR_USEROBJECTS) {
    const std::uint32_t self = host_pid();
    DWORD n = 0;
    for (const auto& [handle, w] : windows) n += w.pid == self ? 1 : 0;
    return n;
  }
  set_thread_error(win32::ERROR_INVALID_PARAMETER);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// kernel32 / psapi

bool World::State::is_self(HANDLE process) const {
  if (process == win32::CURRENT_PROCESS) return true;
  const auto it = kernel_handles.find(process);
  return it != kernel_handles.end() && it->second.pid == host_pid();
}

bool World::State::model_knows(std::uint32_t pid) const {
  if (pid == host_pid() || processes.count(pid)) return true;
  for (const auto& [handle, w] : windows) {
    if (w.pid == pid) return true;
  }
  return false;
}

bool World::State::process_known(std::uint32_t pid) const {
  return model_knows(pid) || (host_processes && host_process(pid) != HostProcess::absent);
}

bool World::State::process_running(std::uint32_t pid) const {
  if (pid == host_pid()) return true;
  if (const auto it = processes.find(pid); it != processes.end()) return it->second.running;
  if (model_knows(pid)) return true;  // owners of windows run
  // A process that left the model ended; so did a host process that exited or was reaped.
  return host_processes && host_process(pid) == HostProcess::running;
}

HANDLE World::State::get_current_process() { return win32::CURRENT_PROCESS; }

BOOL World::State::get_process_memory_info(HANDLE process, void* counters, DWORD size) {
  if (!own_process(process)) return 0;
  if (counters == nullptr) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  // PROCESS_MEMORY_COUNTERS without the private usage is the smallest record accepted.
  constexpr DWORD kBasicSize = offsetof(win32::ProcessMemoryCounters, private_usage);
  if (size < kBasicSize) {
    set_thread_error(win32::ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::optional<HostMemory> host = host_process_memory();
  if (!host) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  win32::ProcessMemoryCounters c;
  std::memset(&c, 0, sizeof c);
  c.cb = size < sizeof c ? size : static_cast<DWORD>(sizeof c);
  c.faults = host->page_faults;
  c.peak = host->peak_rss;
  c.rss = host->rss;
  c.page = host->private_bytes;
  c.peakpage = host->private_bytes;
  c.private_usage = host->private_bytes;
  std::memcpy(counters, &c, c.cb);
  return 1;
}

BOOL World::State::global_memory_status_ex(void* status) {
  if (status == nullptr) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  win32::MemoryStatus m;
  std::memcpy(&m, status, sizeof m);
  if (m.length != sizeof(win32::MemoryStatus)) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::optional<HostSystemMemory> host = host_system_memory();
  if (!host) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  m.load = host->total == 0
               ? 0
               : static_cast<DWORD>(100 - (host->available * 100 + host->total / 2) / host->total);
  m.total = host->total;
  m.available = host->available;
  m.page = host->page_total;
  m.availpage = host->page_available;
  m.total_virtual = host->virtual_total ? host->virtual_total : kUserAddressSpace;
  m.availvirtual = host->virtual_available;
  m.extended = 0;
  std::memcpy(status, &m, sizeof m);
  return 1;
}

BOOL World::State::get_process_handle_count(HANDLE process, DWORD* count) {
  if (!own_process(process)) return 0;
  if (count == nullptr) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::optional<std::uint32_t> host = host_handle_count();
  if (!host) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  // The machine's own descriptors plus the process handles the program opened in the model.
  *count = *host + static_cast<DWORD>(kernel_handles.size());
  return 1;
}

HANDLE World::State::open_process(DWORD access, BOOL inherit, DWORD pid) {
  (void)access;
  (void)inherit;
  if (pid == 0 || !process_known(pid)) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);  // no such process
    return HANDLE{};
  }
  if (const auto it = processes.find(pid); it != processes.end() && it->second.refuse_access) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return HANDLE{};
  }
  const HANDLE handle{issue(Issued::kProcess)};
  kernel_handles.emplace(handle, KernelHandleModel{pid});
  return handle;
}

DWORD World::State::wait_for_single_object(HANDLE handle, DWORD timeout_ms) {
  // The model never blocks: a process that still runs times out at once, whatever the time-out.
  (void)timeout_ms;
  if (handle == win32::CURRENT_PROCESS) return win32::WAIT_TIMEOUT;
  const auto it = kernel_handles.find(handle);
  if (it == kernel_handles.end()) {
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return win32::WAIT_FAILED;
  }
  return process_running(it->second.pid) ? win32::WAIT_TIMEOUT : win32::WAIT_OBJECT_0;
}

BOOL World::State::close_handle(HANDLE handle) {
  if (handle == win32::CURRENT_PROCESS) return 1;  // closing the pseudo-handle does nothing
  const auto it = kernel_handles.find(handle);
  if (it == kernel_handles.end()) {
    if (issued_as(handle.value) == Issued::kProcess) {
      misuse("CloseHandle closed a handle twice.");
    } else if (handle) {
      misuse("CloseHandle was given a value that is not an open handle.");
    }
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return 0;
  }
  kernel_handles.erase(it);
  return 1;
}

}  // namespace varn::sim
