// The health record: the fixed-shape summary of one program start's health that every health
// event and every health file carries, its constant tables, and its validation.
//
//   // `record`: 21 keys (METRICS, NUMBERS, instance, failure, stack, prior_session)
//   const Json& same = validate_health(record);  // &same == &record, or ValueError
//   std::string_view module = module_of_source("/build/src/session/click_session.cc");
//   // module == "varn_clicker"
//
// The texts in these tables are wire values: the diagnostics service and the health files of
// other program starts read them, so they never change with our source layout.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/json.h"

namespace varn {

// A record key and the largest value it may hold.
struct HealthBound {
  std::string_view key;
  std::int64_t max;
};

inline constexpr std::int64_t kTwoTo60 = std::int64_t{1} << 60;

// Resource metrics, in record order: integers from -1 (not measured) to the bound.
inline constexpr std::array<HealthBound, 11> METRICS{{
    {"rss_bytes", kTwoTo60},
    {"private_bytes", kTwoTo60},
    {"peak_rss_bytes", kTwoTo60},
    {"baseline_rss_bytes", kTwoTo60},
    {"baseline_private_bytes", kTwoTo60},
    {"system_available_bytes", kTwoTo60},
    {"system_total_bytes", kTwoTo60},
    {"gdi_objects", 10000000},
    {"user_objects", 10000000},
    {"handles", 1000000000},
    {"threads", 100000},
}};

// The record's other integers, in record order: from 0 to the bound.
inline constexpr std::array<HealthBound, 6> NUMBERS{{
    {"uptime_ms", 1000000000000},
    {"ui_delay_ms", 1000000000000},
    {"watchdog_gap_ms", 1000000000000},
    {"queue_depth", 128},
    {"dropped", 1000000000},
    {"fault_time", 4102444800},  // 2100-01-01 00:00:00 UTC
}};

// Failure classes of the last uncaught exception; FAILURES lists their wire values in this order.
enum class FailureClass : std::uint8_t {
  kNone,
  kMemoryError,
  kOsError,
  kTkError,
  kAppError,  // every other unexpected program error
};

inline constexpr std::array<std::string_view, 5> FAILURES{"none", "memory_error", "os_error",
                                                          "tk_error", "app_error"};

std::string_view failure_text(FailureClass failure);

// The kinds of health event; every health event carries its kind as `code`.
inline constexpr std::array<std::string_view, 7> KINDS{
    "ui_stall",  "ui_recovered", "watchdog_delayed",   "resource",
    "exception", "unclean_exit", "previous_exception",
};

// The program's own modules whose stack frames are reported by name.
inline constexpr std::array<std::string_view, 5> MODULES{
    "varn_clicker", "varn_health", "varn_native", "varn_updates", "varn_macos"};

// The module name a frame of code outside the program's own modules reports.
inline constexpr std::string_view kRuntimeModule = "runtime";

// Which module each of our source folders (src/<folder>/...) belongs to. The desktop and the
// platform seam are the native layer; there is no macOS code in this build, so "varn_macos"
// has no folder.
struct SourceModule {
  std::string_view folder;
  std::string_view module;
};
inline constexpr std::array<SourceModule, 11> SOURCE_MODULES{{
    {"app", "varn_clicker"},
    {"ui", "varn_clicker"},
    {"automations", "varn_clicker"},
    {"session", "varn_clicker"},
    {"settings", "varn_clicker"},
    {"recognition", "varn_clicker"},
    {"core", "varn_clicker"},
    {"desktop", "varn_native"},
    {"platform", "varn_native"},
    {"health", "varn_health"},
    {"update", "varn_updates"},
}};

// The module of a source file named by its path (as __FILE__ or std::source_location gives it,
// '/' or '\\' separated): the folder after the last "src" component, looked up in
// SOURCE_MODULES; "runtime" for any other file.
std::string_view module_of_source(std::string_view path);

// Whether `name` is a reportable function name: 1 to 64 characters of [A-Za-z_0-9] not starting
// with a digit, or exactly "<module>" or "<lambda>".
bool valid_function_name(std::string_view name);

inline constexpr std::size_t kMaxStackFrames = 8;
inline constexpr std::int64_t kMaxFrameLine = 1000000;

// Returns `value` itself when it is a valid health record. Otherwise throws ValueError with the
// sentence of the first failing rule, checked in this order: "Invalid health fields." (not an
// object with exactly the 21 keys), "Invalid health instance.", "Invalid health state."
// (prior_session not a boolean, failure not in FAILURES), "Invalid health number.",
// "Invalid health stack.", then per frame "Invalid health frame.", "Invalid health function.",
// "Invalid health line.". Integers are exact: a boolean or 1.0 is never an integer.
const Json& validate_health(const Json& value);

}  // namespace varn
