#include "settings/break_config.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/file_io.h"

namespace varn {
namespace {

constexpr std::string_view kTempPrefix = ".varn-breaks-";
constexpr std::size_t kMaxBytes = 4096;

constexpr std::array<std::string_view, 11> kFields{
    "enabled",   "click_min",    "click_max", "seconds_min", "seconds_max",  "slow_enabled",
    "slow_rate", "vary_enabled", "rate_min",  "rate_max",    "rate_interval"};

bool is_field(std::string_view name) {
  for (std::string_view field : kFields) {
    if (field == name) return true;
  }
  return false;
}

// The rules in their order, over a complete `settings` object, so a record read from a file and a
// record made in code are judged alike.
void check(const Json& s) {
  for (const char* name : {"enabled", "slow_enabled", "vary_enabled"}) {
    if (!s.at(name).is_boolean()) throw ValueError("Pacing switches must be true or false.");
  }
  for (const char* name : {"slow_rate", "rate_min", "rate_max", "rate_interval"}) {
    const std::optional<double> v = as_number(s.at(name));
    if (!v || !std::isfinite(*v)) {
      throw ValueError("Use finite numbers for pacing speeds and interval.");
    }
  }
  const double rate_min = *as_number(s.at("rate_min"));
  const double rate_max = *as_number(s.at("rate_max"));
  const double slow_rate = *as_number(s.at("slow_rate"));
  const double interval = *as_number(s.at("rate_interval"));
  if (!(1 <= rate_min && rate_min <= rate_max && rate_max <= 20)) {
    throw ValueError("Normal speed range must be 1-20 attempts/second, minimum first.");
  }
  if (!(0.1 <= slow_rate && slow_rate <= 20)) {
    throw ValueError("Break speed must be 0.1-20 attempts/second.");
  }
  if (!(1 <= interval && interval <= 60)) {
    throw ValueError("Speed change interval must be 1-60 seconds.");
  }
  for (const char* name : {"click_min", "click_max", "seconds_min", "seconds_max"}) {
    if (!is_integer(s.at(name))) throw ValueError("Use whole numbers for break settings.");
  }
  // An integer beyond the 64-bit range is out of every bound below.
  const auto in_order = [&](const char* lo_name, const char* hi_name, std::int64_t lo,
                            std::int64_t hi) {
    const std::optional<std::int64_t> a = as_integer(s.at(lo_name));
    const std::optional<std::int64_t> b = as_integer(s.at(hi_name));
    return a && b && lo <= *a && *a <= *b && *b <= hi;
  };
  if (!in_order("click_min", "click_max", 2, 1000000)) {
    throw ValueError(
        "Clicks before break must be 2–1,000,000, with minimum no greater than maximum.");
  }
  if (!in_order("seconds_min", "seconds_max", 1, 3600)) {
    throw ValueError("Break length must be 1–3,600 seconds, with minimum no greater than maximum.");
  }
}

PacingNumber pacing_number(const Json& value) {
  if (is_integer(value)) return PacingNumber(*as_integer(value));
  return PacingNumber(value.get<double>());
}

}  // namespace

Json PacingNumber::json() const {
  if (is_integer()) return std::get<std::int64_t>(value_);
  return std::get<double>(value_);
}

void BreakConfig::validate() const { check(break_config_json(*this)); }

Json break_config_json(const BreakConfig& c) {
  Json s = Json::object();
  s["enabled"] = c.enabled;
  s["click_min"] = c.click_min;
  s["click_max"] = c.click_max;
  s["seconds_min"] = c.seconds_min;
  s["seconds_max"] = c.seconds_max;
  s["slow_enabled"] = c.slow_enabled;
  s["slow_rate"] = c.slow_rate.json();
  s["vary_enabled"] = c.vary_enabled;
  s["rate_min"] = c.rate_min.json();
  s["rate_max"] = c.rate_max.json();
  s["rate_interval"] = c.rate_interval.json();
  return s;
}

BreakConfig break_config_from_json(const Json& settings) {
  if (!settings.is_object()) throw TypeError("Pacing settings must be a JSON object.");
  Json s = break_config_json(BreakConfig{});
  for (const auto& [key, value] : settings.items()) {
    if (!is_field(key)) throw TypeError("“" + key + "” is not a pacing setting.");
    s[key] = value;
  }
  check(s);
  BreakConfig c;
  c.enabled = s["enabled"].get<bool>();
  c.click_min = *as_integer(s["click_min"]);
  c.click_max = *as_integer(s["click_max"]);
  c.seconds_min = *as_integer(s["seconds_min"]);
  c.seconds_max = *as_integer(s["seconds_max"]);
  c.slow_enabled = s["slow_enabled"].get<bool>();
  c.slow_rate = pacing_number(s["slow_rate"]);
  c.vary_enabled = s["vary_enabled"].get<bool>();
  c.rate_min = pacing_number(s["rate_min"]);
  c.rate_max = pacing_number(s["rate_max"]);
  c.rate_interval = pacing_number(s["rate_interval"]);
  return c;
}

BreakConfig read_break_config(const std::filesystem::path& path) {
  try {
    std::optional<Json> doc = read_json_file(path, kMaxBytes);
    if (!doc || !doc->is_object()) return BreakConfig{};
    const auto version = doc->find("version");
    if (version == doc->end() || as_integer(*version) != 1) return BreakConfig{};
    const auto settings = doc->find("settings");
    if (settings == doc->end()) return BreakConfig{};
    return break_config_from_json(*settings);
  } catch (const std::exception&) {
    // A reader of settings never fails: whatever went wrong, the defaults stand.
    return BreakConfig{};
  }
}

void write_break_config(const std::filesystem::path& path, const BreakConfig& config) {
  config.validate();
  Json doc = Json::object();
  doc["version"] = 1;
  doc["settings"] = break_config_json(config);
  atomic_bytes(path, write_json_line(doc), kTempPrefix);
}

}  // namespace varn
