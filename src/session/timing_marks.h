// Shared arithmetic of the run's timing reports: a mark's distance from a base mark in
// milliseconds, never negative, rounded to a number of decimals (ties to even), and the timing
// record that both dialog handlers build from their marks.
//
//   double ms = ms_after(100.0625, 100.0, 3);   // 62.5
//   ms = ms_after(99.0, 100.0, 3);              // 0.0: a mark before its base counts as 0
//   Json record = timing_record("attempt", 2, marks);
//   // {"attempt": 2, "first_seen": 0.0, "stable": 62.5}
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/rounding.h"
#include "session/ordered_marks.h"

namespace varn {

inline double ms_after(double mark, double base, int digits) {
  return round_to(std::max(0.0, (mark - base) * 1000.0), digits);
}

// `first_key` = `first_value`, then every mark in the order first set, as milliseconds after the
// "first_seen" mark (3 decimals); an empty object while there are no marks.
inline Json timing_record(std::string_view first_key, int first_value, const Marks& marks) {
  Json record = Json::object();
  if (marks.empty()) return record;
  // "first_seen" is set with the first mark of every attempt and cycle; should it be missing, the
  // earliest stored mark stands in as the base so the record stays well formed.
  const std::optional<double> first = marks.get("first_seen");
  const double base = first ? *first : marks.begin()->second;
  record[std::string(first_key)] = first_value;
  for (const auto& [name, at] : marks) record[name] = ms_after(at, base, 3);
  return record;
}

}  // namespace varn
