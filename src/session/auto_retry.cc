#include "session/auto_retry.h"

#include <utility>

#include "core/error.h"
#include "session/timing_marks.h"
#include "settings/hotkeys.h"

namespace varn {
namespace {

constexpr const char* kIncompleteCalibration =
    "Failure popup capture is incomplete. Capture the popup again.";

}  // namespace

AutoRetry::AutoRetry(DesktopApi& desktop, Target target_, DialogCalibration calibration,
                     std::vector<int> stop_keys_, Clock clock_, bool unlimited_, bool use_enter_)
    : d(desktop),
      target(std::move(target_)),
      cal(std::move(calibration)),
      stop_keys(std::move(stop_keys_)),
      clock(std::move(clock_)),
      unlimited(unlimited_),
      use_enter(use_enter_) {}

Json AutoRetry::current_sample() const { return timing_record("cycle", retries, retry_marks); }

bool AutoRetry::reportable(const Json& sample) {
  for (const auto& [key, value] : sample.items()) {
    if (key != "cycle" && value.get<double>() > kReportableMs) return false;
  }
  return true;
}

Json AutoRetry::retry_timings() const {
  Json recent = Json::array();
  for (const Json& sample : retry_history) recent.push_back(sample);
  if (retry_marks.contains("confirmed")) {
    Json sample = current_sample();
    if (reportable(sample)) recent.push_back(std::move(sample));
  }
  if (recent.empty()) return Json::object();
  // The history holds at most 8, so only the open cycle can push the total to 9.
  while (recent.size() > kHistoryCapacity) recent.erase(recent.begin());
  Json report = Json::object();
  report["cycles"] = retries;
  report["recent"] = std::move(recent);
  return report;
}

void AutoRetry::note_permit(double sent, bool second) {
  if (!retry_marks.contains("cleared") || retry_marks.contains("pair_complete")) return;
  if (!second) {
    retry_marks.set_if_absent("permit", sent);
  } else if (retry_marks.contains("permit")) {
    retry_marks.set("pair_complete", sent);
  }
}

void AutoRetry::finish_retry_timing() {
  if (retry_marks.contains("confirmed")) {
    Json snapshot = retry_timings();
    if (!snapshot.empty()) {
      const Json& last = snapshot["recent"].back();
      if (last["cycle"] == retries) retry_history.push(last);
    }
  }
  retry_marks.clear();
}

bool AutoRetry::guard() { return !held(d, stop_keys) && visible(); }

bool AutoRetry::visible(const DialogObservation* observation) {
  return dialog_visible(d, target, cal.header, cal.sample, observation, kIncompleteCalibration);
}

bool AutoRetry::tick(const DialogObservation* observation) {
  const double now = clock();
  if (now < next) return hits > 0 || cooldown;

  if (cooldown) {
    if (!visible(observation)) {
      if (retry_marks.contains("confirmed")) retry_marks.set_if_absent("cleared", clock());
      cooldown = false;
      hits = 0;
      return false;
    }
    if (now >= close_deadline) throw ValueError(kStillVisible);
    next = now + 0.01;
    return true;
  }

  next = now + 0.02;
  if (!visible(observation)) {
    hits = 0;
    return false;
  }
  hits += 1;
  if (hits < 2) {
    finish_retry_timing();
    retry_marks.set("first_seen", now);
    next = now + 0.01;
    return true;
  }

  retry_marks.set_if_absent("first_seen", now);
  retry_marks.set("stable", clock());
  if (!unlimited && retries >= kRetryLimit) throw ValueError(kLimitReached);
  if (held(d, stop_keys) || (!use_enter && !guard())) throw ValueError(kRetryStopped);

  if (use_enter) {
    d.press_enter(target.identity(), [this] { return guard(); });
  } else {
    if (!cal.ok) throw ValueError(kIncompleteCalibration);
    d.click(*cal.ok, target.identity());
  }
  retries += 1;
  cooldown = true;
  const double at = clock();
  confirmed_at = at;
  retry_marks.set("confirmed", at);
  next = at + 0.01;
  close_deadline = at + kClosureTimeout;
  return true;
}

}  // namespace varn
