#include "session/click_session.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

#include "core/error.h"
#include "core/rounding.h"
#include "desktop/patch_grid.h"
#include "recognition/owner_store.h"
#include "session/random_draws.h"
#include "session/timing_marks.h"
#include "settings/constants.h"
#include "settings/hotkeys.h"
#include "settings/store_limits.h"

namespace varn {
namespace {

using namespace session_text;

constexpr const char* kReleaseNote = " Could not release Z; press and release Z manually.";
constexpr const char* kNameDialog =
    "Store-name dialog detected. Completing the calibrated name step.";
constexpr const char* kUnavailableAfterNaming =
    "Varn unavailable after naming. Dismissing the message and retrying.";

// Seconds.
constexpr double kModifierWait = 0.04;
constexpr double kLatestSecondClick = 0.25;
constexpr double kNameResultWatch = 5;
constexpr double kOwnerPoll = 0.05;
constexpr double kOwnerPollAfterSighting = 0.01;
constexpr double kReopenFastWindow = 2;
// Sightings in a row that verify the player's own store.
constexpr int kOwnerSightings = 2;

// Poll delays, milliseconds.
constexpr int kIdlePollMs = 15;
constexpr int kChatPollMs = 15;
constexpr int kRunPollMs = 5;

// The observation box's limits: a side and the area, both exceeded only strictly.
constexpr int kObservationSide = 512;
constexpr int kObservationArea = 131072;

// The interval between the two clicks of a pair: at most 0.04 s, and never more than half the
// period, so the second click always lands in the first half of the pair's period.
double gap_for(double period) { return std::min(0.04, period / 2); }

// Milliseconds from `now` to `at`, rounded up and held between 1 and `most`; a time already past
// gives 1, a time that is not a number `most`.
int delay_until(double at, double now, int most) {
  const double ms = std::ceil((at - now) * 1000);
  if (std::isnan(ms)) return most;
  return static_cast<int>(std::clamp(ms, 1.0, static_cast<double>(most)));
}

// The close worker's figures under their report names, one decimal each.
void report_closure(const ClosureMetrics& metrics, Marks& out) {
  out.set("closure_capture_total", round_to(metrics.capture_total_ms, 1));
  out.set("closure_match_total", round_to(metrics.match_total_ms, 1));
  out.set("closure_max_check", round_to(metrics.max_check_ms, 1));
  if (metrics.first_closed_observation_ms) {
    out.set("first_closed_observation", round_to(*metrics.first_closed_observation_ms, 1));
  }
}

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
  if (!target) throw ValueError(kNoTargetMessage);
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
  if (desktop.foreground() != t.identity()) throw ValueError(kNotFocused);
  if (desktop.rect(t.identity().handle) != t.rect()) {
    throw ValueError(kWindowMoved);
  }
  if (desktop.owner(t.point()) != t.identity()) {
    throw ValueError(kPermitCovered);
  }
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

  if (!new_target) throw ValueError(kNoTargetMessage);
  target.emplace(*new_target);  // a Target is never assigned, only made anew
  check_target();

  if (desktop.offers(DesktopOperation::kSetPreciseTiming)) desktop.set_precise_timing(true);

  base_rate = run.rate;
  current_rate = run.rate;
  speed_next_s = 0;
  speed_phase.reset();
  period_s = 1 / run.rate;
  pair_gap_s = gap_for(period_s);
  until_s = clock() + run.seconds;

  next_s = 0;
  second = false;
  count = 0;
  started_s = clock();
  pair_times.clear();
  last_retry_resume_ms.reset();
  retry_resumed_at_s.reset();

  active = true;
  reason = kClickingReason;
  click_limit = new_click_limit;

  until_success = false;
  auto_name.reset();
  auto_retry.reset();
  name_result_deadline_s = 0;
  name_result_next_s = 0;
  owner_hits = 0;
  reopen.reset();
  chat_mode = false;
  chat_step = 0;
  chat_in_message = false;
  chat_interval_s = 10.0;
  pickup_mode = false;

  restock_mode = false;
  restock_fast_until_s = 0;
  first_reopen_pair = false;
  restock_events = {};
  restock_closure_ms.reset();
  restock_close_to_ok_ms.reset();
  loop.reset();

  break_config = config;
  break_until_s = 0;
  next_break = config.enabled ? pick_break(config.click_min, config.click_max) : 0;
}

void ClickSession::stop(std::string stop_reason) {
  const bool was_active = active;
  active = false;
  reason = stop_reason;
  break_until_s = 0;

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
  if (restock_mode && now < restock_fast_until_s) {
    phase = SpeedPhase::kRestock;
  } else if (break_until_s != 0) {
    phase = SpeedPhase::kSlow;
  }
  const bool redraw =
      phase == SpeedPhase::kNormal && break_config.vary_enabled && now >= speed_next_s;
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
    speed_next_s = now + break_config.rate_interval.value();
    speed_phase = phase;
  }
  period_s = 1 / current_rate;
  pair_gap_s = gap_for(period_s);
}

void ClickSession::permit_click() {
  const bool was_second = second;
  if (!was_second) choose_speed();
  if (first_reopen_pair) pair_gap_s = std::min(pair_gap_s, 0.02);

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
    burst_s = sent;
    next_s = sent + pair_gap_s;
    second = true;
    return;
  }
  next_s = std::max(sent + pair_gap_s, burst_s + period_s);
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
  if (confirmed && confirmed != retry_resumed_at_s) {
    last_retry_resume_ms = ms_after(clock(), *confirmed, 1);
    retry_resumed_at_s = confirmed;
  }
}

std::optional<double> ClickSession::sent_pair_rate() {
  const double now = clock();
  const double elapsed = now - started_s;
  if (elapsed < 0.5) return std::nullopt;
  while (!pair_times.empty() && pair_times.front() < now - 2) pair_times.pop_front();
  return static_cast<double>(pair_times.size()) / std::min(2.0, elapsed);
}

Marks ClickSession::restock_timings() const {
  Marks result;
  const std::optional<double>* base = restock_events.find("close_ok");
  if (!base || !base->has_value()) return result;
  for (const auto& [name, at] : restock_events) {
    if (name == "close_ok" || !at || !std::isfinite(*at)) continue;
    result.set(name, ms_after(*at, **base, 1));
  }
  return result;
}

Marks ClickSession::reopen_timings() const {
  Marks result = restock_timings();
  if (restock_close_to_ok_ms) result.set("close_click_to_ok", *restock_close_to_ok_ms);
  if (restock_closure_ms) report_closure(*restock_closure_ms, result);
  // A worker still attached with its close confirmed: the run stopped before it saw the store
  // gone, so its live figures are the latest.
  if (reopen && reopen->confirmed_at) {
    report_closure(reopen->closure_metrics, result);
    if (reopen->started_at) {
      result.set("close_click_to_ok", ms_after(*reopen->confirmed_at, *reopen->started_at, 1));
    }
  }
  return result;
}

int ClickSession::poll_delay_ms() const {
  if (!active) return kIdlePollMs;
  const double now = clock();
  if (chat_mode) return delay_until(next_s, now, kChatPollMs);
  if (reopen && reopen->stage == CloseStage::kClosed) {
    return delay_until(reopen->next, now, kRunPollMs);
  }
  if (reopen || name_result_deadline_s != 0 || (loop && loop->stage != RelistStage::kCapture)) {
    return kRunPollMs;
  }
  double deadline = pickup_mode && pickup_down ? pickup_release_at_s : next_s;
  // A pending second click always sets the pace; between pairs a handler at work does.
  if (!second) {
    if (auto_retry && (auto_retry->hits != 0 || auto_retry->cooldown)) {
      deadline = auto_retry->next;
    } else if (auto_name && (auto_name->hits != 0 || auto_name->stage != NameStage::kWatch)) {
      deadline = auto_name->next;
    }
  }
  return delay_until(deadline, now, kRunPollMs);
}

const DialogObservation* ClickSession::dialog_observation() {
  AutoName* name = auto_name.get();
  AutoRetry* retry = auto_retry.get();
  const double now = clock();
  if (!name || !retry) return nullptr;
  if (name->done || name->stage != NameStage::kWatch || name->hits != 0 ||
      (retry->hits != 0 && !retry->cooldown)) {
    return nullptr;
  }
  if (now < name->next || now < retry->next || !desktop.offers(DesktopOperation::kRegion)) {
    return nullptr;
  }
  // A handler without a header point reports its incomplete calibration itself.
  if (!name->cal.header || !retry->cal.header) return nullptr;

  const std::array<Point, 2> points{*name->cal.header, *retry->cal.header};
  const int left = std::min(points[0].x, points[1].x) - kPatchHalfWidth;
  const int top = std::min(points[0].y, points[1].y) - kPatchHalfHeight;
  const int width = std::max(points[0].x, points[1].x) - left + kPatchHalfWidth + 1;
  const int height = std::max(points[0].y, points[1].y) - top + kPatchHalfHeight + 1;
  if (width > kObservationSide || height > kObservationSide ||
      static_cast<std::int64_t>(width) * height > kObservationArea) {
    return nullptr;
  }

  const ScreenFrame frame = desktop.region(left, top, width, height);
  observation_.clear();
  for (const Point& point : points) {
    if (observation_.find(point)) continue;  // both handlers calibrated on the same point
    PatchSample& sample = observation_.slot(point);
    for (int dy = 0; dy < kPatchHeight; dy += kPatchRowStep) {
      for (int dx = 0; dx < kPatchWidth; dx += kPatchColumnStep) {
        sample.push_back(frame.pixel(point.x - kPatchHalfWidth - left + dx,
                                     point.y - kPatchHalfHeight - top + dy));
      }
    }
  }
  return &observation_;
}

void ClickSession::set_reason(std::string_view head, std::int64_t number, std::string_view tail) {
  std::array<char, 24> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  reason.assign(head);
  reason.append(digits.data(), written.ptr);
  reason.append(tail);
}

void ClickSession::show_retry_status() {
  set_reason("Known failure popup: dismissing and waiting. Retries: ", auto_retry->retries, ".");
}

bool ClickSession::stop_at_time_limit(double now) {
  if (until_success || now < until_s) return false;
  stop(kTimeLimit);
  return true;
}

bool ClickSession::stop_when_watch_expired() {
  if (clock() < name_result_deadline_s) return false;
  stop(kNotConfirmed);
  return true;
}

void ClickSession::enter_reopen_phase() {
  restock_mode = true;
  first_reopen_pair = true;
  restock_fast_until_s = clock() + kReopenFastWindow;
}

void ClickSession::tick() {
  if (!active) return;
  try {
    step();
  } catch (const std::exception& error) {
    // Outside the try: an error of this stop itself reaches the poll loop.
    std::string text = error.what();
    stop(std::move(text));
  }
}

void ClickSession::step() {
  // The emergency chord comes before the target check, so it stops a run whose game lost focus.
  if (held(desktop, stop_keys)) {
    stop();
    return;
  }
  check_target();
  double now = clock();

  // The relisting worker in charge: no time limit, break, modifier or dialog check of the session
  // applies; the worker's own guards do.
  if (loop && loop->stage != RelistStage::kCapture) {
    if (!loop->tick()) return;
    // Handed back: the store is gone and is reopened with the permit. A relisting run carries
    // both handlers, but a run without one must not fail here.
    if (auto_name) auto_name->reset();
    if (auto_retry) {
      auto_retry->finish_retry_timing();
      auto_retry->hits = 0;
      auto_retry->cooldown = false;
      auto_retry->next = 0;
    }
    name_result_deadline_s = 0;
    owner_hits = 0;
    next_s = clock();
    enter_reopen_phase();
    begin_permit_pair();
    return;
  }

  if (stop_at_time_limit(now)) return;

  // A break never splits a pair.
  if (break_until_s != 0 && !second) {
    if (now >= break_until_s) {
      break_until_s = 0;
      next_break = count + pick_break(break_config.click_min, break_config.click_max);
      next_s = now;
    } else if (!break_config.slow_enabled) {
      set_reason("Scheduled break: ", static_cast<std::int64_t>(std::ceil(break_until_s - now)),
                 " seconds remaining. No input sent.");
      return;
    }
  }

  if (modifier_held()) {
    if (chat_mode && chat_in_message) {
      stop(kModifierDuringMessage);
      return;
    }
    release_pickup();
    reason = kModifierWaitReason;
    next_s = now + kModifierWait;
    second = false;  // a half-sent pair is dropped
    return;
  }

  if (chat_mode) {
    tick_chat(now);
    return;
  }

  if (pickup_mode) {
    tick_pickup(now);
    return;
  }

  if (reopen) {
    if (!reopen->tick()) {
      reason = reopen->reason;
      return;
    }
    if (reopen->started_at && reopen->confirmed_at) {
      restock_close_to_ok_ms = ms_after(*reopen->confirmed_at, *reopen->started_at, 1);
    }
    restock_closure_ms = reopen->closure_metrics;
    restock_events.set("close_ok", reopen->confirmed_at);
    restock_events.set("closed_seen", clock());
    enter_reopen_phase();
    reopen.reset();
    next_s = clock();
    begin_permit_pair();
    return;
  }

  if (second) {
    if (now < next_s) return;
    if (now - burst_s > kLatestSecondClick) {
      stop(kLateSecondClick);
      return;
    }
    permit_click();
    return;
  }

  if (name_result_deadline_s != 0) {
    name_result_watch();
    return;
  }

  // The dialog handlers share at most one observation per step. A popup handler already at work
  // goes first; otherwise the name handler looks before it.
  const DialogObservation* observation = nullptr;
  bool retry_checked = false;
  if (auto_retry && (auto_retry->hits != 0 || auto_retry->cooldown)) {
    observation = dialog_observation();
    if (auto_retry->tick(observation)) {
      show_retry_status();
      return;
    }
    retry_checked = true;
  }
  if (!retry_checked) observation = dialog_observation();
  const bool name_seen = auto_name && auto_name->tick(observation);
  if (name_seen) {
    reason = kNameDialog;
    if (!auto_name->done) return;
    if (!auto_name->submit) {
      stop(kDetectOnly);
      return;
    }
    if (restock_mode) {
      restock_events.set_if_absent("first_name_submitted", clock());
      restock_events.set("last_name_submitted", clock());
    }
    name_result_deadline_s = clock() + kNameResultWatch;
    name_result_next_s = 0;
    owner_hits = 0;
    reason = kNameSubmittedReason;
    return;
  }
  if (!retry_checked && auto_retry && auto_retry->tick(observation)) {
    show_retry_status();
    return;
  }

  now = clock();  // the handlers may have taken time
  if (stop_at_time_limit(now)) return;

  if (break_config.enabled && break_until_s == 0 && count >= next_break) {
    const std::int64_t duration = pick_break(break_config.seconds_min, break_config.seconds_max);
    break_until_s = now + static_cast<double>(duration);
    next_s = now;
    set_reason("Scheduled break: ", duration,
               break_config.slow_enabled ? " seconds remaining. Slow attempts."
                                         : " seconds remaining. No input sent.");
    return;
  }

  if (now < next_s) return;
  begin_permit_pair();
}

void ClickSession::name_result_watch() {
  // The failure popup instead of the store: the name did not take. Clicking resumes once the
  // popup handler has dismissed it in the following steps.
  if (auto_retry && auto_retry->tick()) {
    if (auto_name) auto_name->reset();
    name_result_deadline_s = 0;
    owner_hits = 0;
    next_s = clock();
    reason = kUnavailableAfterNaming;
    return;
  }

  const double now = clock();
  if (now >= name_result_next_s) {
    bool owner_visible = false;
    try {
      (void)detect_owner_store(desktop.frame(run_target().identity()));
      owner_visible = true;
    } catch (const ValueError&) {
      // No unique store in view, or the capture was refused (focus, size): not seen this time.
    }
    check_target();
    if (held(desktop, stop_keys)) {
      stop();
      return;
    }
    if (stop_when_watch_expired()) return;
    if (owner_visible) {
      owner_hits += 1;
      if (auto_name) auto_name->marks.set_if_absent("store_seen", clock());
    } else {
      owner_hits = 0;
    }
    name_result_next_s = now + (owner_hits != 0 ? kOwnerPollAfterSighting : kOwnerPoll);

    if (owner_hits >= kOwnerSightings) {
      if (auto_name) auto_name->marks.set("store_verified", clock());
      if (restock_mode) restock_events.set("store_verified", clock());
      if (loop) {
        if (auto_name) auto_name->reports.push(auto_name->timing());
        name_result_deadline_s = 0;
        owner_hits = 0;
        loop->begin();
        return;
      }
      stop(kStoreVerifiedReason);
      return;
    }
  }

  if (stop_when_watch_expired()) return;
  reason = kNameSubmittedReason;
}

}  // namespace varn
