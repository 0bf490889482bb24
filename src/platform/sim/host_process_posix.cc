// This machine's own process, read from /proc, for the simulated kernel32/psapi queries about the
// program itself, and the liveness of other processes.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sim/world_state.h"

namespace varn::sim {

namespace {

// The value in kB of a "Name:   123 kB" line, in bytes.
std::optional<std::uint64_t> kb_field(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size(), name) != 0 || line.size() <= name.size() ||
        line[name.size()] != ':') {
      continue;
    }
    std::istringstream fields(line.substr(name.size() + 1));
    std::uint64_t kb = 0;
    if (fields >> kb) return kb * 1024;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<HostMemory> host_process_memory() {
  const auto rss = kb_field("/proc/self/status", "VmRSS");
  const auto peak = kb_field("/proc/self/status", "VmHWM");
  if (!rss || !peak) return std::nullopt;
  // Private bytes: the process's own anonymous memory, resident or swapped out.
  const auto anon = kb_field("/proc/self/status", "RssAnon");
  const auto swap = kb_field("/proc/self/status", "VmSwap");
  HostMemory m;
  m.rss = *rss;
  m.peak_rss = *peak;
  m.private_bytes = anon.value_or(*rss) + swap.value_or(0);
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    m.page_faults = static_cast<std::uint32_t>(usage.ru_minflt + usage.ru_majflt);
  }
  return m;
}

std::optional<HostSystemMemory> host_system_memory() {
  const auto total = kb_field("/proc/meminfo", "MemTotal");
  const auto available = kb_field("/proc/meminfo", "MemAvailable");
  if (!total || !available) return std::nullopt;
  const auto swap_total = kb_field("/proc/meminfo", "SwapTotal").value_or(0);
  const auto swap_free = kb_field("/proc/meminfo", "SwapFree").value_or(0);
  const auto vm_size = kb_field("/proc/self/status", "VmSize").value_or(0);
  HostSystemMemory m;
  m.total = *total;
  m.available = *available;
  m.page_total = *total + swap_total;
  m.page_available = *available + swap_free;
  m.virtual_total = std::uint64_t{1} << 47;
  m.virtual_available = vm_size < m.virtual_total ? m.virtual_total - vm_size : 0;
  return m;
}

std::optional<std::uint32_t> host_handle_count() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return std::nullopt;
  std::uint32_t n = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++n;
  }
  closedir(dir);
  return n > 0 ? n - 1 : 0;  // not counting the descriptor of the listing itself
}

std::uint32_t host_pid() { return static_cast<std::uint32_t>(getpid()); }

HostProcess host_process(std::uint32_t pid) {
  // Beyond pid_t a value would name a process group to kill(); no process has such an id.
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return HostProcess::absent;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  char state = 0;
  long tgid = -1;
  while (std::getline(in, line)) {
    if (line.rfind("State:", 0) == 0) {
      const std::size_t at = line.find_first_not_of(" \t", 6);
      if (at != std::string::npos) state = line[at];
    } else if (line.rfind("Tgid:", 0) == 0) {
      tgid = std::strtol(line.c_str() + 5, nullptr, 10);
    }
  }
  if (state != 0 && tgid >= 0) {
    // A thread id of another process is no process id, as on Windows.
    if (tgid != static_cast<long>(pid)) return HostProcess::absent;
    return state == 'Z' || state == 'X' ? HostProcess::ended : HostProcess::running;
  }
  // Without /proc: the process exists when it could be signalled (signal 0 sends nothing).
  if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return HostProcess::running;
  return HostProcess::absent;
}

}  // namespace varn::sim
