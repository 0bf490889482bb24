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
#include "settings/pickup_chat.h"
#include "settings/store_limits.h"

namespace varn {
namespace {

constexpr const char* kSlowTooFast = "Break speed must not exceed the normal minimum speed.";
constexpr const char* kReleaseNote = " Could not release Z; press and release Z manually.";
constexpr const char* kTimeLimit = "Time limit reached.";
constexpr const char* kLateSecondClick =
    "Double-click timing was delayed. Stopped rather than sending a late single click.";
constexpr const char* kDetectOnly =
    "Shop setup dialog detected. Stopped; finish the store setup manually.";
constexpr const char* kNotConfirmed =
    "Store opening was not confirmed. Inspect the game before restarting.";
constexpr const char* kNameDialog =
    "Store-name dialog detected. Completing the calibrated name step.";
constexpr const char* kUnavailableAfterNaming =
    "Varn unavailable after naming. Dismissing the message and retrying.";
constexpr const char* kModifierDuringMessage = "Chat stopped: modifier pressed during a message.";
constexpr const char* kManualChatKey = "Chat stopped: manual Enter or arrow input detected.";
constexpr const char* kRelistingCapture = "capture";
constexpr const char* kCloseWorkerClosed = "closed";

// Seconds.
constexpr double kModifierWait = 0.04;
constexpr double kPickupGap = 0.02;
constexpr double kPickupHold = 0.03;
constexpr double kLatestSecondClick = 0.25;
constexpr double kNameResultWatch = 5;
constexpr double kOwnerPoll = 0.05;
constexpr double kOwnerPollAfterSighting = 0.01;
constexpr double kReopenFastWindow = 2;
constexpr double kChatKeyGap = 0.075;
// Sightings in a row that verify the player's own store.
constexpr int kOwnerSightings = 2;

// Poll delays, milliseconds.
constexpr int kIdlePollMs = 15;
constexpr int kChatPollMs = 15;
constexpr int kRunPollMs = 5;

// The pickup and chat runs are started with the largest time limit; until_success then lifts it.
constexpr int kModeSeconds = 120;

// The chat key sequence: the opening Enter once, then Up, Enter, Down, Enter over and over.
constexpr std::array<std::string_view, 5> CHAT_KEYS{"enter", "up", "enter", "down", "enter"};
// Virtual keys that stop a chat run when the player presses them: Enter, Up, Down.
constexpr std::array<int, 3> MANUAL_CHAT_KEYS{13, 38, 40};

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
  desktop.pickup_key(false, run_target().identity(), pickup_key_guard());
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

  if (!new_target) throw ValueError(kNoTargetMessage);
  target.emplace(*new_target);  // a Target is never assigned, only made anew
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

void ClickSession::start_pickup(const std::optional<Target>& new_target, const Json& rate) {
  start(new_target, rate, kModeSeconds);
  pickup_mode = true;
  until_success = true;
  reason = kPickupReason;
}

void ClickSession::start_chat(const std::optional<Target>& new_target, const Json& interval) {
  const ChatSettings checked = chat_settings(Json(""), interval);
  start(new_target, 1, kModeSeconds);
  chat_mode = true;
  until_success = true;
  chat_interval = checked.interval;
  reason = kChatReason;
}

void ClickSession::tick_chat(double now) {
  // Tested in every step, also while waiting: the keys this mode sends go down and up within one
  // call, so only the player's own key is ever seen down here.
  for (int key : MANUAL_CHAT_KEYS) {
    if (desktop.pressed(key)) {
      stop(kManualChatKey);
      return;
    }
  }
  if (now < next) return;
  const int step_index = chat_step;
  desktop.chat_key(CHAT_KEYS[static_cast<std::size_t>(step_index)], run_target().identity(),
                   pickup_key_guard());
  // The opening Enter goes out once per run; later passes run Up, Enter, Down, Enter.
  chat_step = step_index == 4 ? 1 : step_index + 1;
  chat_in_message = step_index != 2 && step_index != 4;
  if (chat_in_message) {
    next = clock() + kChatKeyGap;
    return;
  }
  count += 1;
  next = clock() + chat_interval;
  reason = kChatReason;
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
  for (const auto& [name, ms] : restock_closure_ms) result.set(name, round_to(ms, 1));
  // A worker still attached with its close confirmed: the run stopped before it saw the store
  // gone, so its live figures are the latest.
  if (reopen && reopen->confirmed_at) {
    for (const auto& [name, ms] : reopen->closure_metrics) result.set(name, round_to(ms, 1));
    if (reopen->started_at) {
      result.set("close_click_to_ok", ms_after(*reopen->confirmed_at, *reopen->started_at, 1));
    }
  }
  return result;
}

int ClickSession::poll_delay_ms() const {
  if (!active) return kIdlePollMs;
  const double now = clock();
  if (chat_mode) return delay_until(next, now, kChatPollMs);
  if (reopen && reopen->stage == kCloseWorkerClosed) {
    return delay_until(reopen->next, now, kRunPollMs);
  }
  if (reopen || name_result_deadline != 0 || (loop && loop->stage != kRelistingCapture)) {
    return kRunPollMs;
  }
  double deadline = pickup_mode && pickup_down ? pickup_release_at : next;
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
  const int left = std::min(points[0].x, points[1].x) - PATCH_HALF_WIDTH;
  const int top = std::min(points[0].y, points[1].y) - PATCH_HALF_HEIGHT;
  const int width = std::max(points[0].x, points[1].x) - left + PATCH_HALF_WIDTH + 1;
  const int height = std::max(points[0].y, points[1].y) - top + PATCH_HALF_HEIGHT + 1;
  if (width > kObservationSide || height > kObservationSide ||
      static_cast<std::int64_t>(width) * height > kObservationArea) {
    return nullptr;
  }

  const ScreenFrame frame = desktop.region(left, top, width, height);
  observation_.clear();
  for (const Point& point : points) {
    if (observation_.find(point)) continue;  // both handlers calibrated on the same point
    PatchSample& sample = observation_.slot(point);
    for (int dy = 0; dy < PATCH_HEIGHT; dy += PATCH_ROW_STEP) {
      for (int dx = 0; dx < PATCH_WIDTH; dx += PATCH_COLUMN_STEP) {
        sample.push_back(frame.pixel(point.x - PATCH_HALF_WIDTH - left + dx,
                                     point.y - PATCH_HALF_HEIGHT - top + dy));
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
  if (until_success || now < until) return false;
  stop(kTimeLimit);
  return true;
}

bool ClickSession::stop_when_watch_expired() {
  if (clock() < name_result_deadline) return false;
  stop(kNotConfirmed);
  return true;
}

void ClickSession::enter_reopen_phase() {
  restock_mode = true;
  first_reopen_pair = true;
  restock_fast_until = clock() + kReopenFastWindow;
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
  if (loop && loop->stage != kRelistingCapture) {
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
    name_result_deadline = 0;
    owner_hits = 0;
    next = clock();
    enter_reopen_phase();
    begin_permit_pair();
    return;
  }

  if (stop_at_time_limit(now)) return;

  // A break never splits a pair.
  if (break_until != 0 && !second) {
    if (now >= break_until) {
      break_until = 0;
      next_break = count + pick_break(break_config.click_min, break_config.click_max);
      next = now;
    } else if (!break_config.slow_enabled) {
      set_reason("Scheduled break: ", static_cast<std::int64_t>(std::ceil(break_until - now)),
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
    next = now + kModifierWait;
    second = false;  // a half-sent pair is dropped
    return;
  }

  if (chat_mode) {
    tick_chat(now);
    return;
  }

  if (pickup_mode) {
    if (pickup_down) {
      if (now >= pickup_release_at) {
        release_pickup();
        next = std::max(next, clock() + kPickupGap);
      }
      return;
    }
    if (now >= next) {
      // Set before the key goes out, so a key-down that fails half way is still released by the
      // stop that follows.
      pickup_down = true;
      desktop.pickup_key(true, run_target().identity(), pickup_key_guard());
      pickup_release_at = clock() + kPickupHold;
      count += 1;
      next = clock() + period;
      reason = kPickupReason;
    }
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
    next = clock();
    begin_permit_pair();
    return;
  }

  if (second) {
    if (now < next) return;
    if (now - burst > kLatestSecondClick) {
      stop(kLateSecondClick);
      return;
    }
    permit_click();
    return;
  }

  if (name_result_deadline != 0) {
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
    name_result_deadline = clock() + kNameResultWatch;
    name_result_next = 0;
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

  if (break_config.enabled && break_until == 0 && count >= next_break) {
    const std::int64_t duration = pick_break(break_config.seconds_min, break_config.seconds_max);
    break_until = now + static_cast<double>(duration);
    next = now;
    set_reason("Scheduled break: ", duration,
               break_config.slow_enabled ? " seconds remaining. Slow attempts."
                                         : " seconds remaining. No input sent.");
    return;
  }

  if (now < next) return;
  begin_permit_pair();
}

void ClickSession::name_result_watch() {
  // The failure popup instead of the store: the name did not take. Clicking resumes once the
  // popup handler has dismissed it in the following steps.
  if (auto_retry && auto_retry->tick()) {
    if (auto_name) auto_name->reset();
    name_result_deadline = 0;
    owner_hits = 0;
    next = clock();
    reason = kUnavailableAfterNaming;
    return;
  }

  const double now = clock();
  if (now >= name_result_next) {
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
    name_result_next = now + (owner_hits != 0 ? kOwnerPollAfterSighting : kOwnerPoll);

    if (owner_hits >= kOwnerSightings) {
      if (auto_name) auto_name->marks.set("store_verified", clock());
      if (restock_mode) restock_events.set("store_verified", clock());
      if (loop) {
        if (auto_name) auto_name->reports.push(auto_name->timing());
        name_result_deadline = 0;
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
