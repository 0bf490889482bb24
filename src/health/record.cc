#include "health/record.h"

#include <algorithm>
#include <string>

#include "core/error.h"

namespace varn {

namespace {

// Record keys besides the metrics and the numbers.
constexpr std::array<std::string_view, 4> kOtherKeys{"instance", "failure", "stack",
                                                     "prior_session"};
constexpr std::size_t kRecordKeys = METRICS.size() + NUMBERS.size() + kOtherKeys.size();

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// An object with exactly the record's keys: keys of a JSON object are unique, so the right count
// and every key present leave no room for another one.
bool has_record_keys(const Json& value) {
  if (!value.is_object() || value.size() != kRecordKeys) return false;
  const auto present = [&](const HealthBound& b) { return value.contains(std::string(b.key)); };
  return std::all_of(METRICS.begin(), METRICS.end(), present) &&
         std::all_of(NUMBERS.begin(), NUMBERS.end(), present) &&
         std::all_of(kOtherKeys.begin(), kOtherKeys.end(),
                     [&](std::string_view k) { return value.contains(std::string(k)); });
}

bool is_instance(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 32 && std::all_of(text.begin(), text.end(), is_lower_hex);
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& table, const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return std::find(table.begin(), table.end(), text) != table.end();
}

bool in_range(const Json& value, std::int64_t lo, std::int64_t hi) {
  return as_integer_in(value, lo, hi).has_value();
}

bool has_frame_shape(const Json& frame) {
  if (!has_exact_keys(frame, {"module", "function", "line"})) return false;
  const Json& module = frame.at("module");
  return contains(MODULES, module) ||
         (module.is_string() && module.get_ref<const std::string&>() == kRuntimeModule);
}

[[noreturn]] void invalid(const char* sentence) { throw ValueError(sentence); }

}  // namespace

std::string_view failure_text(FailureClass failure) {
  return FAILURES.at(static_cast<std::size_t>(failure));
}

std::string_view module_of_source(std::string_view path) {
  // The component after the last "src" component.
  std::size_t start = 0;
  std::string_view folder;
  bool after_src = false;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (end == path.size()) break;  // the file name itself is no folder
    if (after_src) folder = part;
    after_src = part == "src";
    start = end + 1;
  }
  for (const SourceModule& m : SOURCE_MODULES) {
    if (!folder.empty() && m.folder == folder) return m.module;
  }
  return kRuntimeModule;
}

bool valid_function_name(std::string_view name) {
  if (name == "<module>" || name == "<lambda>") return true;
  return !name.empty() && name.size() <= 64 && is_name_start(name.front()) &&
         std::all_of(name.begin(), name.end(), is_name_char);
}

const Json& validate_health(const Json& value) {
  if (!has_record_keys(value)) invalid("Invalid health fields.");
  if (!is_instance(value.at("instance"))) invalid("Invalid health instance.");
  if (!value.at("prior_session").is_boolean() || !contains(FAILURES, value.at("failure"))) {
    invalid("Invalid health state.");
  }
  for (const HealthBound& b : METRICS) {
    if (!in_range(value.at(std::string(b.key)), -1, b.max)) invalid("Invalid health number.");
  }
  for (const HealthBound& b : NUMBERS) {
    if (!in_range(value.at(std::string(b.key)), 0, b.max)) invalid("Invalid health number.");
  }
  const Json& stack = value.at("stack");
  if (!stack.is_array() || stack.size() > kMaxStackFrames) invalid("Invalid health stack.");
  for (const Json& frame : stack) {
    if (!has_frame_shape(frame)) invalid("Invalid health frame.");
    const Json& function = frame.at("function");
    if (!function.is_string() || !valid_function_name(function.get_ref<const std::string&>())) {
      invalid("Invalid health function.");
    }
    if (!in_range(frame.at("line"), 0, kMaxFrameLine)) invalid("Invalid health line.");
  }
  return value;
}

}  // namespace varn
