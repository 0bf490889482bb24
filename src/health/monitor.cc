#include "health/monitor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "health/ids.h"
#include "update/sha256.h"

namespace varn {

namespace {

constexpr std::int64_t kMaxSpanMs = 1000000000000;  // 10^12

// Keys of a run event that a health event never carries.
constexpr std::array<std::string_view, 4> kDroppedKeys{"opening", "retry_timing", "reopen_ms",
                                                       "health"};

// Seconds as whole milliseconds: truncated toward zero, never rounded, within 0..10^12 (a
// negative span or NaN gives 0).
std::int64_t whole_ms(double seconds) {
  const double ms = seconds * 1000.0;
  if (!(ms > 0)) return 0;
  if (ms >= static_cast<double>(kMaxSpanMs)) return kMaxSpanMs;
  return static_cast<std::int64_t>(ms);
}

Json without_dropped_keys(const Json& base) {
  Json event = Json::object();
  for (const auto& [key, value] : base.items()) {
    if (std::find(kDroppedKeys.begin(), kDroppedKeys.end(), key) == kDroppedKeys.end()) {
      event[key] = value;
    }
  }
  return event;
}

}  // namespace

HealthMonitor::HealthMonitor(std::filesystem::path folder, HealthSink submit,
                             HealthCollaborators with)
    : folder_(std::move(folder)),
      submit_(std::move(submit)),
      clock_(std::move(with.clock)),
      wall_(std::move(with.wall)),
      sample_(std::move(with.sample)),
      alive_(std::move(with.alive)),
      queue_stats_(std::move(with.queue_stats)),
      instance_(random_uuid_hex()),
      path_(folder_ / (instance_ + ".json")),
      started_(clock_()),
      ui_thread_(std::this_thread::get_id()),
      state_(started_) {}

std::string HealthMonitor::owner() const {
  std::lock_guard lock(lock_);
  return owner_;
}

void HealthMonitor::pulse() { state_.pulse_at.store(clock_()); }

void HealthMonitor::bind(const Json& payload, std::string_view installation) {
  std::string owner = sha256_hex(installation);  // before the lock: hashing is not its business
  std::optional<Json> base;
  if (payload.is_object()) base = payload;
  std::lock_guard lock(lock_);
  if (owner != owner_) {
    state_.failure.store(FailureClass::kNone);
    state_.fault_time.store(0);
    state_.stack.store(Json::array());
  }
  owner_ = std::move(owner);
  base_ = std::move(base);
}

Json HealthMonitor::snapshot(double gap) const {
  const double now = clock_();
  const QueueStats stats = queue_stats_();
  // The metric map as the watchdog published it, then the record's own keys. A map that is no
  // object cannot be a record's start: the record then fails as one with the wrong fields.
  const std::shared_ptr<const Json> metrics = state_.metrics.load();
  Json record = metrics->is_object() ? *metrics : Json::object();
  record["instance"] = instance_;
  record["prior_session"] = false;
  record["uptime_ms"] = whole_ms(now - started_);
  record["ui_delay_ms"] = whole_ms(now - state_.pulse_at.load());
  record["watchdog_gap_ms"] = whole_ms(gap);
  record["queue_depth"] = std::clamp<std::int64_t>(stats.depth, 0, 128);
  record["dropped"] = std::clamp<std::int64_t>(stats.dropped, 0, 1000000000);
  record["fault_time"] = state_.fault_time.load();
  record["failure"] = failure_text(state_.failure.load());
  record["stack"] = *state_.stack.load();
  validate_health(record);
  return record;
}

bool HealthMonitor::emit(std::string_view kind, std::optional<Json> health,
                         std::optional<std::string> event_id,
                         std::optional<std::int64_t> client_time) {
  Json event;
  {
    std::lock_guard lock(lock_);
    if (!base_ || base_->empty() || owner_.empty()) return false;
    event = without_dropped_keys(*base_);
  }
  // Evaluated in this order; a key the run event had keeps its place, the others follow.
  std::string id = event_id && !event_id->empty() ? std::move(*event_id) : random_uuid_hex();
  Json record = health && health->is_object() && !health->empty() ? std::move(*health) : snapshot();
  const std::int64_t time = client_time ? *client_time : wall_whole_seconds();
  event["id"] = std::move(id);
  event["event"] = "health";
  event["code"] = std::string(kind);
  event["health"] = std::move(record);
  event["client_time"] = time;
  return submit_(std::move(event));
}

double HealthMonitor::wall_seconds() const {
  return std::chrono::duration<double>(wall_().time_since_epoch()).count();
}

std::int64_t HealthMonitor::wall_whole_seconds() const {
  // duration_cast truncates toward zero.
  return std::chrono::duration_cast<std::chrono::seconds>(wall_().time_since_epoch()).count();
}

}  // namespace varn
