#include "automations/close_reopen.h"

#include <algorithm>
#include <cstdint>

#include "core/error.h"
#include "core/rounding.h"
#include "desktop/patch_grid.h"
#include "recognition/patch_compare.h"
#include "settings/constants.h"
#include "settings/hotkeys.h"

namespace varn {

namespace {

using namespace close_reopen_text;

constexpr double kStageBudget = 2.5;   // seconds for "confirm" and for "closed"
constexpr double kSearchPause = 0.01;  // between message searches, and before the confirmation
constexpr double kCheckPause = 0.005;  // between closure checks
constexpr int kSearchWidth = 1000;     // the centred rectangle the message is searched in first
constexpr int kSearchHeight = 500;
constexpr int kSearchAlign = 8;  // its offset from the window corner is a multiple of this

// Elapsed milliseconds between two clock readings; a clock that stepped back counts 0.
double elapsed_ms(double from, double to) { return std::max(0.0, (to - from) * 1000); }

Point moved(Point p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

}  // namespace

CloseReopen::CloseReopen(DesktopApi& desktop, Target target, StorePoints owner,
                         std::vector<int> stop_keys, Clock clock, bool use_enter)
    : d(desktop),
      target(std::move(target)),
      owner(owner),
      stop_keys(std::move(stop_keys)),
      clock(std::move(clock)),
      use_enter(use_enter) {
  open_samples.emplace_back(owner.button, d.patch(owner.button));
  open_samples.emplace_back(owner.sold, d.patch(owner.sold));
}

void CloseReopen::safe() {
  if (held(d, stop_keys)) throw ValueError(kEmergencyStop);
  if (d.foreground() != target.identity() || d.rect(target.identity().handle) != target.rect()) {
    throw ValueError(kFocusChanged);
  }
  if (d.owner(target.point()) != target.identity()) {
    throw ValueError(kPermitCovered);
  }
}

bool CloseReopen::matches(Point point, const PatchSample& sample) {
  return patch_match(sample, d.patch(point));
}

ShopDialogMatch CloseReopen::find_confirmation() {
  const WindowRect& r = target.rect();
  // In 64 bits until the results, which lie inside the window's own ints: the window's sides
  // need not fit an int.
  const int width = static_cast<int>(std::min<std::int64_t>(kSearchWidth, r.width()));
  const int height = static_cast<int>(std::min<std::int64_t>(kSearchHeight, r.height()));
  // Both spans are at least `width` and `height`, so the halves are never negative.
  const int x = static_cast<int>(r.left + (r.width() - width) / 2 / kSearchAlign * kSearchAlign);
  const int y = static_cast<int>(r.top + (r.height() - height) / 2 / kSearchAlign * kSearchAlign);
  const ScreenFrame frame = d.region(x, y, width, height);
  safe();
  try {
    ShopDialogMatch match = detect_shop_dialog(frame, {"close"});
    match.header = moved(match.header, x - r.left, y - r.top);
    match.ok = moved(match.ok, x - r.left, y - r.top);
    return match;
  } catch (const ValueError&) {
    // Not uniquely in the centre: the whole window, whose points already are window points.
  }
  return detect_shop_dialog(d.frame(target.identity()), {"close"});
}

void CloseReopen::release_capture() {
  std::unique_ptr<ClosureCapture> taken = std::move(capture_reader);
  if (taken) taken->close();
}

bool CloseReopen::confirmation_guard() {
  safe();
  const bool matched = matches(*confirm_header, *confirm_sample);
  safe();
  if (!matched) return false;
  for (const KeyName& modifier : MODIFIERS) {
    if (d.pressed(modifier.code)) return false;
  }
  return true;
}

bool CloseReopen::closing_ui_visible() {
  std::vector<std::pair<Point, const PatchSample*>> samples;
  for (const auto& [point, sample] : open_samples) samples.emplace_back(point, &sample);
  if (confirm_header) samples.emplace_back(*confirm_header, &*confirm_sample);

  int min_x = samples.front().first.x, max_x = min_x;
  int min_y = samples.front().first.y, max_y = min_y;
  for (const auto& [point, sample] : samples) {
    min_x = std::min(min_x, point.x);
    max_x = std::max(max_x, point.x);
    min_y = std::min(min_y, point.y);
    max_y = std::max(max_y, point.y);
  }
  // The bounding box of the 111 × 19 patch areas.
  const int left = min_x - kPatchHalfWidth;
  const int top = min_y - kPatchHalfHeight;
  const int width = max_x + kPatchHalfWidth + 1 - left;
  const int height = max_y + kPatchHalfHeight + 1 - top;

  const double started = clock();
  if (!capture_reader && !capture_disabled && d.offers(DesktopOperation::kClosureCapture)) {
    try {
      capture_reader = d.closure_capture(left, top, width, height);
    } catch (const OsError&) {
      capture_disabled = true;  // one-shot captures from now on; nothing to report
    }
  }
  const ScreenFrame frame =
      capture_reader ? capture_reader->read() : d.region(left, top, width, height);
  const double captured = clock();
  closure_metrics.capture_total_ms += elapsed_ms(started, captured);

  safe();

  const double matching = clock();
  bool visible = false;
  for (const auto& [point, sample] : samples) {
    if (patch_match(*sample, patch_sample(frame, {point.x - left, point.y - top}))) {
      visible = true;
      break;
    }
  }
  const double finished = clock();
  closure_metrics.match_total_ms += elapsed_ms(matching, finished);
  closure_metrics.max_check_ms =
      std::max(closure_metrics.max_check_ms, elapsed_ms(started, finished));
  return visible;
}

bool CloseReopen::tick() {
  try {
    return tick_step();
  } catch (...) {
    // No surface outlives a failed worker. The step's own error is the one the run stops with.
    try {
      release_capture();
    } catch (const Error&) {
    }
    throw;
  }
}

void CloseReopen::enter_stage(CloseStage next_stage, double first_step_after) {
  stage = next_stage;
  deadline = clock() + kStageBudget;
  next = clock() + first_step_after;
}

bool CloseReopen::tick_step() {
  safe();
  const double now = clock();
  if (now < next) return false;

  switch (stage) {
    case CloseStage::kBegin:
      return step_begin();
    case CloseStage::kConfirm:
      return step_confirm(now);
    case CloseStage::kClosed:
      return step_closed(now);
  }
  return false;
}

bool CloseReopen::step_begin() {
  for (const auto& [point, sample] : open_samples) {
    if (!matches(point, sample)) throw ValueError(kOpenChanged);
  }
  d.click(owner.button, target.identity());
  started_at = clock();
  enter_stage(CloseStage::kConfirm, kSearchPause);
  reason = "Waiting for the known close-store confirmation.";
  return false;
}

bool CloseReopen::step_confirm(double now) {
  if (now >= deadline) throw ValueError(kNotRecognized);
  if (!confirm_header) {
    ShopDialogMatch match;
    try {
      match = find_confirmation();
    } catch (const ValueError&) {
      next = now + kSearchPause;  // not seen yet, whatever kept it from being seen
      return false;
    }
    const WindowRect& r = target.rect();
    confirm_header = moved(match.header, r.left, r.top);
    confirm_ok = moved(match.ok, r.left, r.top);
    confirm_sample = d.patch(*confirm_header);
    if (!distinctive_patch(*confirm_sample)) throw ValueError(kUnclear);
    next = clock() + kSearchPause;
    return false;  // the confirmation input waits for a later step
  }
  if (use_enter) {
    d.press_enter(target.identity(), [this] { return confirmation_guard(); });
  } else {
    if (!matches(*confirm_header, *confirm_sample)) throw ValueError(kConfirmChanged);
    safe();
    d.click(confirm_ok, target.identity());
  }
  confirmed_at = clock();
  enter_stage(CloseStage::kClosed, kCheckPause);
  reason = "Close confirmed once. Waiting for the store window to disappear.";
  // The first closure check follows the confirmation in this same step.
  return step_closed(now);
}

bool CloseReopen::step_closed(double now) {
  if (now >= deadline) throw ValueError(kNotClosed);
  const double observed_at = clock();
  const bool visible = closing_ui_visible();
  if (clock() >= deadline) throw ValueError(kTooLong);
  next = std::max(observed_at + kCheckPause, clock());
  if (visible) {
    closed_hits = 0;
    return false;
  }
  ++closed_hits;
  if (!closure_metrics.first_closed_observation_ms) {
    closure_metrics.first_closed_observation_ms = round_to(elapsed_ms(*confirmed_at, clock()), 1);
  }
  if (closed_hits < 2) return false;
  release_capture();
  reason = "Store window closed. Reopening immediately with the captured permit.";
  return true;
}

}  // namespace varn
