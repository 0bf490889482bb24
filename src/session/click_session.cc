#include "session/click_session.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/error.h"
#include "session/random_draws.h"
#include "session/timing_marks.h"
#include "settings/constants.h"
#include "settings/hotkeys.h"
#include "settings/store_limits.h"

namespace varn {
namespace {

constexpr const char* kNoTarget = "Capture the shop permit position first.";
constexpr const char* kSlowTooFast = "Break speed must not exceed the normal minimum speed.";
constexpr const char* kReleaseNote = " Could not release Z; press and release Z manually.";

// The interval between the two clicks of a pair: at most 0.04 s, and never more than half the
// period, so the second click always lands in the first half of the pair's period.
double gap_for(double period) { return std::min(0.04, period / 2); }

}  // namespace

std::string_view speed_phase_text(SpeedPhase phase) {
  switch (phase) {
    case SpeedPhase::kRestock:
      return "restock";
    case SpeedPhase::kSlow:
      return "slow";
    case SpeedPhase::kNormal:
      return "normal";
  }
  return "normal";
}

ClickSession::ClickSession(DesktopApi& desktop_, Clock clock_)
    : desktop(desktop_),
      clock(std::move(clock_)),
      stop_keys(parse_hotkey(DEFAULT_SHORTCUTS.second).keys),
      pick_rate(uniform_real),
      pick_break(uniform_integer) {}

const Target& ClickSession::run_target() const {
  if (!target) throw ValueError(kNoTarget);
  return *target;
}

bool ClickSession::modifier_held() {
  for (const KeyName& modifier : MODIFIERS) {
    if (desktop.pressed(modifier.code)) return true;
  }
  return false;
}

void ClickSession::check_target() {
  const Target& t = run_target();
  if (desktop.foreground() != t.identity()) throw ValueError("Focus the captured game window.");
  if (desktop.rect(t.identity().handle) != t.rect()) {
    throw ValueError("Game window moved/resized. Capture again.");
  }
  if (desktop.owner(t.point()) != t.identity()) {
    throw ValueError("Permit position is covered or outside the game.");
  }
}

bool ClickSession::pickup_guard() {
  check_target();
  return !held(desktop, stop_keys) && !modifier_held();
}

void ClickSession::release_pickup() {
  if (!pickup_down) return;
  // The desktop tests focus and the guard only before a key-down, so the release goes out
  // whatever the guard would say.
  desktop.pickup_key(false, run_target().identity(), [this] { return pickup_guard(); });
  pickup_down = false;
}

void ClickSession::start(const std::optional<Target>& new_target, const Json& rate,
                         const Json& seconds, std::optional<std::int64_t> new_click_limit,
                         const std::optional<BreakConfig>& new_break_config) {
  release_pickup();
  if (reopen) reopen->release_capture();

  const RunLimits run = limits(rate, seconds);

  // The run works on its own copy: the caller's record is never kept or changed.
  BreakConfig config = new_break_config.value_or(BreakConfig{});
  config.validate();
  if (config.enabled && config.slow_enabled) {
    const double normal_minimum = config.vary_enabled ? config.rate_min.value() : run.rate;
    if (config.slow_rate.value() > normal_minimum) throw ValueError(kSlowTooFast);
  }

  if (!new_target) throw ValueError(kNoTarget);
  target = new_target;
  check_target();

  if (desktop.offers(DesktopOperation::kSetPreciseTiming)) desktop.set_precise_timing(true);

  base_rate = run.rate;
  current_rate = run.rate;
  speed_next = 0;
  speed_phase.reset();
  period = 1 / run.rate;
  pair_gap = gap_for(period);
  until = clock() + run.seconds;

  next = 0;
  second = false;
  count = 0;
  started = clock();
  pair_times.clear();
  last_retry_resume_ms.reset();
  retry_resumed_at.reset();

  active = true;
  reason = kClickingReason;
  click_limit = new_click_limit;

  until_success = false;
  auto_name.reset();
  auto_retry.reset();
  name_result_deadline = 0;
  name_result_next = 0;
  owner_hits = 0;
  reopen.reset();
  chat_mode = false;
  chat_step = 0;
  chat_in_message = false;
  chat_interval = 10.0;
  pickup_mode = false;

  restock_mode = false;
  restock_fast_until = 0;
  first_reopen_pair = false;
  restock_events = {};
  restock_closure_ms = {};
  restock_close_to_ok_ms.reset();
  loop.reset();

  break_config = config;
  break_until = 0;
  next_break = config.enabled ? pick_break(config.click_min, config.click_max) : 0;
}

void ClickSession::stop(std::string stop_reason) {
  const bool was_active = active;
  active = false;
  reason = stop_reason;
  break_until = 0;

  if (reopen) {
    try {
      reopen->release_capture();
    } catch (const std::exception&) {
      // The capture is the worker's; a failed release must not keep the run going.
    }
  }
  if (desktop.offers(DesktopOperation::kSetPreciseTiming)) desktop.set_precise_timing(false);

  try {
    release_pickup();
  } catch (const std::exception&) {
    try {
      release_pickup();
    } catch (const std::exception&) {
      reason = stop_reason + kReleaseNote;
    }
  }

  if (was_active && on_stop) {
    try {
      on_stop(stop_reason);
    } catch (const std::exception&) {
      // The window's record of the run is best effort; the run has stopped either way.
    }
  }
}

void ClickSession::choose_speed() {
  const double now = clock();
  SpeedPhase phase = SpeedPhase::kNormal;
  if (restock_mode && now < restock_fast_until) {
    phase = SpeedPhase::kRestock;
  } else if (break_until != 0) {
    phase = SpeedPhase::kSlow;
  }
  const bool redraw =
      phase == SpeedPhase::kNormal && break_config.vary_enabled && now >= speed_next;
  if (speed_phase != phase || redraw) {
    switch (phase) {
      case SpeedPhase::kRestock:
        current_rate = 20;
        break;
      case SpeedPhase::kSlow:
        current_rate = break_config.slow_rate.value();
        break;
      case SpeedPhase::kNormal:
        current_rate = break_config.vary_enabled
                           ? pick_rate(break_config.rate_min.value(), break_config.rate_max.value())
                           : base_rate;
        break;
    }
    speed_next = now + break_config.rate_interval.value();
    speed_phase = phase;
  }
  period = 1 / current_rate;
  pair_gap = gap_for(period);
}

void ClickSession::permit_click() {
  const bool was_second = second;
  if (!was_second) choose_speed();
  if (first_reopen_pair) pair_gap = std::min(pair_gap, 0.02);

  const Target& t = run_target();
  desktop.click(t.point(), t.identity());
  count += 1;
  if (restock_mode) restock_events.set_if_absent("first_permit", clock());
  reason = kSendingReason;
  const double sent = clock();
  if (auto_retry) auto_retry->note_permit(sent, was_second);
  if (was_second) pair_times.push(sent);

  if (click_limit && count >= *click_limit) {
    stop(kTestFinishedReason);
    return;
  }

  if (!was_second) {
    burst = sent;
    next = sent + pair_gap;
    second = true;
    return;
  }
  next = std::max(sent + pair_gap, burst + period);
  second = false;
  if (first_reopen_pair) {
    restock_events.set("first_pair_complete", clock());
    first_reopen_pair = false;
  }
}

void ClickSession::begin_permit_pair() {
  check_target();
  if (held(desktop, stop_keys)) {
    stop();
    return;
  }
  if (modifier_held()) {
    reason = kModifierWaitReason;
    return;
  }
  permit_click();

  // Each popup confirmation is measured once, at the first pair begun after it.
  const std::optional<double> confirmed = auto_retry ? auto_retry->confirmed_at : std::nullopt;
  if (confirmed && confirmed != retry_resumed_at) {
    last_retry_resume_ms = ms_after(clock(), *confirmed, 1);
    retry_resumed_at = confirmed;
  }
}

std::optional<double> ClickSession::sent_pair_rate() {
  const double now = clock();
  const double elapsed = now - started;
  if (elapsed < 0.5) return std::nullopt;
  while (!pair_times.empty() && pair_times.front() < now - 2) pair_times.pop_front();
  return static_cast<double>(pair_times.size()) / std::min(2.0, elapsed);
}

}  // namespace varn
