// Shared pieces of the health tests: a valid health record, a settable wall clock, a sink that
// keeps what it is given, and the keys of an object in order.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/error.h"
#include "core/json.h"
#include "health/monitor.h"
#include "support/refusal.h"

namespace varn::testing {

inline constexpr char kInstallation[] = "00112233445566778899aabbccddeeff";
// SHA-256 of kInstallation, worked out apart from the code under test (sha256sum).
inline constexpr char kOwner[] = "5947d7c33d783f94b3b4c1a96ebc8991ed28f1b069b71e03376cba8caa98a720";

// A record that passes validate_health, with one frame on its stack.
inline Json valid_record(const std::string& instance = std::string(32, 'a')) {
  Json r = Json::object();
  for (const HealthBound& b : METRICS) r[std::string(b.key)] = -1;
  r["rss_bytes"] = 123456789;
  r["instance"] = instance;
  r["prior_session"] = false;
  r["uptime_ms"] = 65000;
  r["ui_delay_ms"] = 120;
  r["watchdog_gap_ms"] = 0;
  r["queue_depth"] = 0;
  r["dropped"] = 0;
  r["fault_time"] = 0;
  r["failure"] = "none";
  r["stack"] = Json::array({{{"module", "varn_health"}, {"function", "tick"}, {"line", 42}}});
  return r;
}

// Wall time that a test sets, in (fractional) Unix seconds.
class FakeWall {
 public:
  explicit FakeWall(double seconds = 2000000000.0) : seconds_(seconds) {}
  void set(double seconds) { seconds_ = seconds; }
  WallClock as_wall() {
    return [this] {
      using namespace std::chrono;
      return system_clock::time_point(
          duration_cast<system_clock::duration>(duration<double>(seconds_)));
    };
  }

 private:
  double seconds_;
};

// Keeps every event it is handed and answers `accept`.
struct SinkLog {
  std::vector<Json> events;
  bool accept = true;
  HealthSink sink() {
    return [this](Json event) {
      events.push_back(std::move(event));
      return accept;
    };
  }
};

// The keys of a JSON object, in order.
inline std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

}  // namespace varn::testing
