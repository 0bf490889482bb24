// The watchdog thread of the health monitor (HealthMonitor::start, run, tick and close).
#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "health/monitor.h"
#include "health/process_info.h"

namespace varn {

namespace {

// The metrics whose first known values become the baselines, in this order.
constexpr std::array<std::string_view, 2> kBaselineMetrics{"rss_bytes", "private_bytes"};

bool known_value(const Json& metrics, std::string_view key) {
  if (!metrics.is_object()) return false;
  const auto it = metrics.find(std::string(key));
  return it != metrics.end() && it->is_number_integer() && !it->is_boolean() &&
         (it->is_number_unsigned() || it->get<std::int64_t>() >= 0);
}

}  // namespace

void HealthMonitor::start() {
  // Joined when the monitor ends: close only sets `closed`, and the thread then ends at once or
  // after the step under way, which never waits for the network (the sink only queues).
  watchdog_ = start_program_thread(AtExit::kJoin, [this] { run(); });
}

void HealthMonitor::run() {
  while (!state_.closed.wait_for(times_.step)) {
    try {
      tick();
    } catch (abi::__forced_unwind&) {
      throw;  // the thread is being cancelled
    } catch (...) {
      // A failed step is tried again a step later; the watchdog reports nothing of its own.
    }
  }
}

void HealthMonitor::tick() {
  const double now = clock_();
  const double gap = std::max(0.0, now - state_.tick_at.load());
  state_.tick_at.store(now);
  if (owner().empty()) return;

  if (now - state_.last_sample.load() >= times_.resample) {
    Json metrics = sample_();
    Json& baseline = state_.baseline;
    for (const std::string_view key : kBaselineMetrics) {
      const std::string name = "baseline_" + std::string(key);
      if (known_value(metrics, key) && !baseline.contains(name)) baseline[name] = metrics[key];
    }
    for (const auto& [key, value] : baseline.items()) metrics[key] = value;
    state_.metrics.store(std::move(metrics));
    state_.last_sample.store(now);
    persist();
    replay();
  }

  // A heartbeat that arrived during the resample gives a negative delay.
  const double delay = now - state_.pulse_at.load();
  if (gap > times_.late) {
    // The whole process was held up: the heartbeat's age says nothing about the UI.
    emit("watchdog_delayed", snapshot(gap));
    state_.pulse_at.store(now);
    state_.stalled.store(false);
  } else if (delay >= times_.stall && !state_.stalled.load()) {
    state_.stack.store(stack_locations(ui_stack_->frames()));
    state_.stalled.store(true);
    emit("ui_stall");
    persist();
  } else if (delay < times_.recovery && state_.stalled.load()) {
    state_.stalled.store(false);
    emit("ui_recovered");  // still carries the stall's stack
    state_.stack.store(Json::array());
  }

  if (now - state_.last_send.load() >= times_.resource) {
    emit("resource");  // a refused event counts as sent; a raised error does not
    state_.last_send.store(now);
  }
}

void HealthMonitor::close() {
  state_.closed.set();
  persist(!state_.fatal.load());
  for (const HookRecord& hook : hooks_) hook.restore();
}

}  // namespace varn
