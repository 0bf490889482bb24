// Holder of the program's one request for 1 ms timer resolution (winmm timeBeginPeriod(1)),
// taken while a run is active and given back when it stops. winmm is loaded on the first
// acquire, not before. The first successful acquire registers a release at process exit, so a
// request still held when the program ends is given back; destroying the timer gives back a held
// request too and takes its exit hook out with it.
//
//   PreciseTimer timer(nullptr, loader);  // nothing loaded yet
//   bool held = timer.acquire();          // false when winmm or the request is refused
//   bool given_back = timer.release();
//
// Neither operation raises for a missing library or function, an OS error of the call or a
// refusal: the boolean result says it. Any other error of the binding passes through.
#pragma once

#include <memory>

#include "desktop/exit_hooks.h"
#include "platform/win32/bindings.h"

namespace varn {

class PreciseTimer {
 public:
  // `api`: a ready winmm binding, or null to load one from `loader` (the system's when null) on
  // the first acquire. Construction calls nothing in the system.
  explicit PreciseTimer(std::shared_ptr<win32::Winmm> api = nullptr,
                        win32::Loader* loader = nullptr,
                        ExitHooks& exit_hooks = ExitHooks::process());
  ~PreciseTimer();
  PreciseTimer(const PreciseTimer&) = delete;
  PreciseTimer& operator=(const PreciseTimer&) = delete;

  // Whether the 1 ms request is held after the call. A held request is never asked for twice.
  bool acquire();
  // Whether the request is no longer held after the call. Without a held request, no call is
  // made and nothing is loaded.
  bool release();

  const std::shared_ptr<win32::Winmm>& api() const { return api_; }
  bool active() const { return active_; }
  bool cleanup_registered() const { return cleanup_registered_; }

 private:
  static constexpr win32::UINT kPeriodMs = 1;

  std::shared_ptr<win32::Winmm> api_;
  bool active_ = false;
  bool cleanup_registered_ = false;
  win32::Loader* loader_;
  ExitHooks& exit_hooks_;
  ExitHookRegistration exit_release_;
};

}  // namespace varn
