#include "desktop/precise_timer.h"

#include "core/error.h"

namespace varn {

PreciseTimer::PreciseTimer(std::shared_ptr<win32::Winmm> api, win32::Loader* loader,
                           ExitHooks& exit_hooks)
    : api_(std::move(api)), loader_(loader), exit_hooks_(exit_hooks) {}

PreciseTimer::~PreciseTimer() {
  // The exit hook goes with the timer (exit_release_'s destructor); give back a request it
  // would otherwise have released at exit.
  try {
    release();
  } catch (...) {
  }
}

bool PreciseTimer::acquire() {
  if (active_) return true;
  if (!api_) {
    // The loader binds both functions or throws (MissingFunction is an OsError too), so an
    // unbound function can never be called; a failed load is tried again next time.
    try {
      api_ = (loader_ != nullptr ? *loader_ : win32::system_loader()).load_winmm();
    } catch (const OsError&) {
      return false;
    }
    if (!api_) return false;
  }
  try {
    active_ = api_->timeBeginPeriod(kPeriodMs) == win32::TIMERR_NOERROR;
  } catch (const OsError&) {
    return false;
  }
  if (active_ && !cleanup_registered_) {
    exit_release_ = exit_hooks_.add([this] { release(); });
    cleanup_registered_ = true;
  }
  return active_;
}

bool PreciseTimer::release() {
  if (active_) {
    try {
      if (api_->timeEndPeriod(kPeriodMs) == win32::TIMERR_NOERROR) active_ = false;
    } catch (const OsError&) {
      // Still held: the next release (at the latest the one at exit) tries again.
    }
  }
  return !active_;
}

}  // namespace varn
