// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/bounded_queue.h"
#include "session/click_session.h"
#include "session/dialog_observation.h"
#include "session/ordered_marks.h"
#include "session/random_draws.h"
#include "session/timing_marks.h"
#include "session/workers.h"
#include "settings/run_journal.h"
#include "settings/target.h"
#include "settings/window_moves.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void auto_name_example(DesktopApi& desktop, const Target& target,
                                        const DialogCalibration& calibration,
                                        const std::vector<int>& stop_keys, const Clock& clock,
                                        ClickSession& session) {
  // example: session/auto_name.h
  AutoName name(desktop, target, calibration, "My Store", stop_keys, clock);
  session.auto_name = std::make_unique<AutoName>(std::move(name));   // after session.start
  // each session step: name.tick(&observation) or name.tick()
  //   true while the dialog is being handled; done once the name is confirmed
  // end example
}

[[maybe_unused]] void auto_retry_example(DesktopApi& desktop, const Target& target,
                                         const DialogCalibration& calibration,
                                         const std::vector<int>& stop_keys, const Clock& clock) {
  // example: session/auto_retry.h
  AutoRetry retry(desktop, target, calibration, stop_keys, clock);
  // each session step: retry.tick(&observation) or retry.tick()
  //   true while the popup is being handled; retries counts confirmations
  Json report = retry.retry_timings();   // {"cycles": n, "recent": [...]} or {}
  // end example
}

[[maybe_unused]] void bounded_queue_example(double now, double& total) {
  // example: session/bounded_queue.h
  BoundedQueue<double, 256> pair_times;
  pair_times.push(now);                        // drops the oldest once 256 are held
  while (!pair_times.empty() && pair_times.front() < now - 2) pair_times.pop_front();
  for (double t : pair_times) total += t;      // oldest first
  // end example
}

[[maybe_unused]] void click_session_example(DesktopApi& desktop, RunJournal& journal,
                                            const Target& target, const DialogCalibration& cal,
                                            const std::vector<int>& stop_keys,
                                            const std::function<bool()>& stop_clicked,
                                            const std::function<void(int)>& wait_ms) {
  // example: session/click_session.h
  ClickSession session(desktop);
  session.on_stop = [&](const std::string& reason) {
    journal.record("stop", {{"reason", reason}});
  };
  session.start(target, 10, 120);                 // throws ValueError with the refusal
  session.auto_name = std::make_unique<AutoName>(desktop, target, cal, "My Store", stop_keys);
  while (!stop_clicked()) {                        // the window's poll loop
    session.tick();                                // one step of the run
    wait_ms(session.poll_delay_ms());              // 1-15 ms
  }
  session.stop();                                  // "Stopped by user."
  // end example
}

[[maybe_unused]] void dialog_observation_example(Point name_header,
                                                 const PatchSample& samples_from_capture,
                                                 AutoName& auto_name) {
  // example: session/dialog_observation.h
  DialogObservation seen;
  seen.slot(name_header) = samples_from_capture;   // at most two header points
  auto_name.tick(&seen);                            // looks up its own header point
  // end example
}

[[maybe_unused]] void ordered_marks_example(std::vector<std::string>& names) {
  // example: session/ordered_marks.h
  Marks marks;
  marks.set("first_seen", 10.0);
  marks.set("stable", 10.02);
  marks.set("first_seen", 10.01);          // still first
  marks.set_if_absent("stable", 11.0);     // kept at 10.02
  for (const auto& [name, t] : marks) names.push_back(name);   // first_seen, stable
  // end example
}

[[maybe_unused]] void random_draws_example(ClickSession& session) {
  // example: session/random_draws.h
  session.pick_rate = uniform_real;      // (low, high) -> real in [low, high]
  session.pick_break = uniform_integer;  // (low, high) -> integer in [low, high], both included
  // end example
}

[[maybe_unused]] void timing_marks_example(const Marks& marks) {
  // example: session/timing_marks.h
  double ms = ms_after(100.0625, 100.0, 3);   // 62.5
  ms = ms_after(99.0, 100.0, 3);              // 0.0: a mark before its base counts as 0
  Json record = timing_record("attempt", 2, marks);
  // {"attempt": 2, "first_seen": 0.0, "stable": 62.5}
  // end example
  (void)ms;
}

[[maybe_unused]] void workers_example(ClickSession& session, const Target& target,
                                      std::unique_ptr<CloseReopenWorker>& worker) {
  // example: session/workers.h
  session.start(target, 10, 120);
  session.reopen = std::move(worker);   // a CloseReopenWorker, such as automations' CloseReopen
  session.tick();   // steps the worker until its tick() answers true, then reopens the store
  // end example
}
// clang-format on
}  // namespace
}  // namespace varn
