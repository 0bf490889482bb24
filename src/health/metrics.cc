#include "health/metrics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/error.h"
#include "health/process_info.h"
#include "health/record.h"

namespace varn {

namespace {

constexpr std::size_t metric_index(std::string_view key) {
  for (std::size_t i = 0; i < METRICS.size(); ++i) {
    if (METRICS[i].key == key) return i;
  }
  throw "not a metric";  // a compile-time error in the constants below
}

constexpr std::size_t kRss = metric_index("rss_bytes");
constexpr std::size_t kPrivate = metric_index("private_bytes");
constexpr std::size_t kPeak = metric_index("peak_rss_bytes");
constexpr std::size_t kAvailable = metric_index("system_available_bytes");
constexpr std::size_t kTotal = metric_index("system_total_bytes");
constexpr std::size_t kGdi = metric_index("gdi_objects");
constexpr std::size_t kUser = metric_index("user_objects");
constexpr std::size_t kHandles = metric_index("handles");
constexpr std::size_t kThreads = metric_index("threads");

// OpenProcess's answer for an id that names no process.
constexpr win32::DWORD kNoSuchProcess = win32::ERROR_INVALID_PARAMETER;

// The metric values as they are measured; -1 where not (yet).
class Sample {
 public:
  Sample() { values_.fill(-1); }
  // A value above the key's bound is reported as unmeasured, never as the bound.
  void set(std::size_t index, std::uint64_t value) {
    values_[index] = value <= static_cast<std::uint64_t>(METRICS[index].max)
                         ? static_cast<std::int64_t>(value)
                         : -1;
  }
  Json map() const {
    Json m = Json::object();
    for (std::size_t i = 0; i < METRICS.size(); ++i) m[std::string(METRICS[i].key)] = values_[i];
    return m;
  }

 private:
  std::array<std::int64_t, METRICS.size()> values_;
};

}  // namespace

WindowsApis::Bound WindowsApis::get() {
  {
    std::lock_guard lock(mutex_);
    if (bound_) return *bound_;
  }
  auto bound = std::make_shared<const Bound>(Bound{loader_.load_kernel32(), loader_.load_user32()});
  std::lock_guard lock(mutex_);
  if (!bound_) bound_ = std::move(bound);
  return *bound_;
}

WindowsApis& WindowsApis::process() {
  // Never destroyed: the watchdog thread may still sample while the process exits.
  static WindowsApis* apis = new WindowsApis(win32::system_loader());
  return *apis;
}

Json unmeasured_metrics() { return Sample().map(); }

Json resources(WindowsApis& apis) {
  Sample sample;
  sample.set(kThreads, static_cast<std::uint64_t>(
                           std::clamp<std::int64_t>(live_program_threads(), 0, 100000)));
  try {
    const WindowsApis::Bound bound = apis.get();
    win32::Kernel32& kernel32 = *bound.kernel32;
    win32::User32& user32 = *bound.user32;
    const win32::HANDLE self = kernel32.GetCurrentProcess();  // a pseudo-handle: never closed

    win32::ProcessMemoryCounters counters;
    std::memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (kernel32.GetProcessMemoryInfo(self, &counters, counters.cb) != 0) {
      sample.set(kRss, counters.rss);
      sample.set(kPrivate, counters.private_usage);
      sample.set(kPeak, counters.peak);
    }

    win32::MemoryStatus memory;
    std::memset(&memory, 0, sizeof memory);
    memory.length = sizeof memory;
    if (kernel32.GlobalMemoryStatusEx(&memory) != 0) {
      sample.set(kAvailable, memory.available);
      sample.set(kTotal, memory.total);
    }

    // A refusal reads 0, and 0 is what the system said: it is kept.
    sample.set(kGdi, user32.GetGuiResources(self, win32::GR_GDIOBJECTS));
    sample.set(kUser, user32.GetGuiResources(self, win32::GR_USEROBJECTS));

    win32::DWORD handles = 0;
    if (kernel32.GetProcessHandleCount(self, &handles) != 0) sample.set(kHandles, handles);
  } catch (const OsError&) {
    // Binding failed (MissingFunction is an OsError too): what was measured before stays.
  } catch (const ValueError&) {
  }
  return sample.map();
}

Json resources() { return resources(WindowsApis::process()); }

bool process_alive(const Json& pid, WindowsApis& apis) {
  const std::optional<std::int64_t> id = as_integer(pid);
  if (!id || *id <= 0) return true;
  // No process id of the system is wider than a DWORD: such a value cannot be decided.
  if (*id > static_cast<std::int64_t>(UINT32_MAX)) return true;
  try {
    const std::shared_ptr<win32::Kernel32> kernel32 = apis.get().kernel32;
    kernel32->set_last_error(0);
    const win32::HANDLE process =
        kernel32->OpenProcess(win32::SYNCHRONIZE, 0, static_cast<win32::DWORD>(*id));
    if (!process) return kernel32->last_error() != kNoSuchProcess;
    // Closed after the wait in every case; its result tells nothing we act on.
    struct Closer {
      win32::Kernel32& k;
      win32::HANDLE h;
      ~Closer() { k.CloseHandle(h); }
    } closer{*kernel32, process};
    return kernel32->WaitForSingleObject(process, 0) != win32::WAIT_OBJECT_0;
  } catch (const win32::MissingFunction&) {
    throw;
  } catch (const OsError&) {
    return true;
  }
}

bool process_alive(const Json& pid) { return process_alive(pid, WindowsApis::process()); }

}  // namespace varn
