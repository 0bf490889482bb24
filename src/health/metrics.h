// The health monitor's view of the operating system: this process's resource metrics and
// whether another process still runs, through the kernel32, psapi and user32 bindings of the
// platform layer.
//
//   Json m = resources();        // the eleven METRICS keys in order; -1 where not measured
//   process_alive(Json(4242));   // false only for a pid known to name no running process
//
//   sim::World world;            // tests: their own bindings, with the world's fault switches
//   WindowsApis apis(world.loader());
//   world.fail("GetProcessMemoryInfo", {.result = 0});
//   Json sample = resources(apis);   // sample["rss_bytes"] == -1
//
// Nothing here waits: one sample is six calls, one liveness test at most three.
#pragma once

#include <memory>
#include <mutex>

#include "core/json.h"
#include "platform/win32/bindings.h"

namespace varn {

// Binds the libraries the metrics need once and keeps them for the life of the object. A call
// that fails (a library that does not load, a function that is missing) keeps nothing, so the
// next call binds again. Safe to share between threads: two first calls racing may both bind,
// and either result serves.
class WindowsApis {
 public:
  struct Bound {
    std::shared_ptr<win32::Kernel32> kernel32;  // kernel32 and psapi
    std::shared_ptr<win32::User32> user32;
  };

  explicit WindowsApis(win32::Loader& loader) : loader_(loader) {}
  WindowsApis(const WindowsApis&) = delete;
  WindowsApis& operator=(const WindowsApis&) = delete;

  // The bound libraries; throws the loader's OsError (or MissingFunction) when binding fails.
  Bound get();

  // The process-wide instance over win32::system_loader().
  static WindowsApis& process();

 private:
  win32::Loader& loader_;
  std::mutex mutex_;  // guards `bound_` only; binding runs outside it
  std::shared_ptr<const Bound> bound_;
};

// Every METRICS key, in order, at -1 (not measured).
Json unmeasured_metrics();

// A fresh metric map: every METRICS key in order. `threads` is the program's live thread count
// (at most 100000) whatever the bindings do. The rest come from the bindings in this order:
// memory counters, system memory, GDI and USER objects, handle count. A binding failure leaves
// the metric that failed and all after it at -1; a call that reports failure leaves its own
// metrics at -1 (GetGuiResources' 0 is kept as 0); a value above its bound becomes -1, never
// the bound. The two baseline keys are always -1 here. Throws nothing of its own.
Json resources(WindowsApis& apis);
Json resources();

// False only when `pid` is a positive integer (a boolean is none) that names no running
// process: the system says no process has that id, or the process has ended while something
// still holds it. Every doubt counts as running: any other value, access denied, a failed wait,
// a binding that cannot be loaded. A missing function is not a doubt: MissingFunction reaches
// the caller.
bool process_alive(const Json& pid, WindowsApis& apis);
bool process_alive(const Json& pid);

}  // namespace varn
