// The failure-popup handler of a run. When the game answers a permit double-click with its known
// "place unavailable" popup, the handler recognises the popup by the patch at its calibrated
// header point, confirms the sighting with a second look, dismisses it by clicking OK or pressing
// Enter, waits until it has closed and counts the retry; the session then resumes its permit
// clicks. It keeps timing marks of each retry cycle, from the first sighting to the first complete
// double-click after the popup closed, for the run records.
//
//   AutoRetry retry(desktop, target, calibration, stop_keys, clock);
//   // each session step: retry.tick(&observation) or retry.tick()
//   //   true while the popup is being handled; retries counts confirmations
//   Json report = retry.retry_timings();   // {"cycles": n, "recent": [...]} or {}
//
// Failures are exceptions with the player's sentence; the session stops the run with it.
#pragma once

#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "session/bounded_queue.h"
#include "session/dialog_observation.h"
#include "session/ordered_marks.h"
#include "settings/target.h"
#include "settings/window_moves.h"

namespace varn {

class AutoRetry {
 public:
  // How long the popup may stay visible after the confirming click or Enter, in seconds.
  static constexpr double kClosureTimeout = 3.0;
  // Confirmations allowed in a run unless `unlimited`.
  static constexpr int kRetryLimit = 30;
  static constexpr std::size_t kHistoryCapacity = 8;
  // Samples with a mark further than this after "first_seen" are not reported (milliseconds).
  static constexpr double kReportableMs = 120000.0;

  static constexpr const char* kStillVisible =
      "Failure popup is still visible after confirmation. Stopped; inspect it manually.";
  static constexpr const char* kLimitReached =
      "Retry limit reached (30). Reposition or inspect the game before restarting.";
  static constexpr const char* kRetryStopped =
      "Retry stopped: emergency stop or failure dialog changed.";

  // The caller makes sure `calibration` holds `header` and `sample`, and `ok` unless `use_enter`.
  AutoRetry(DesktopApi& desktop, Target target, DialogCalibration calibration,
            std::vector<int> stop_keys, Clock clock = monotonic_clock(), bool unlimited = false,
            bool use_enter = false);

  // {} or {"cycles": retries, "recent": up to 8 samples, oldest first}.
  Json retry_timings() const;

  // Called by the session after every permit click with its send time and whether it was the
  // second click of its pair; records "permit" and "pair_complete" after a cleared popup.
  void note_permit(double sent, bool second);

  // Closes the current cycle: a confirmed, reportable sample moves into the history; the marks
  // are emptied in every case.
  void finish_retry_timing();

  // Input to the popup may still be sent: the stop keys are not all held and the popup is
  // visible on a fresh capture.
  bool guard();

  // The popup is up: the game window is in front, unmoved, and the header patch (from
  // `observation` when given, else a fresh capture) matches the saved sample.
  bool visible(const DialogObservation* observation = nullptr);

  // One step; true while the popup is being handled (seen once, just confirmed, or confirmed and
  // still visible).
  bool tick(const DialogObservation* observation = nullptr);

  DesktopApi& d;
  Target target;
  DialogCalibration cal;
  std::vector<int> stop_keys;
  Clock clock;
  double next = 0;
  int hits = 0;
  int retries = 0;
  bool cooldown = false;
  bool unlimited = false;
  bool use_enter = false;
  double close_deadline = 0;
  std::optional<double> confirmed_at;
  Marks retry_marks;
  BoundedQueue<Json, kHistoryCapacity> retry_history;

 private:
  // The current cycle's sample: "cycle", then every mark in milliseconds after "first_seen".
  Json current_sample() const;
  // Whether every mark of `sample` lies within the reporting window.
  static bool reportable(const Json& sample);
};

}  // namespace varn
