#include "ui/runctl/pacing_settings.h"

#include <limits>
#include <string>

#include "core/error.h"
#include "core/number_text.h"
#include "core/unicode.h"

namespace varn::ui {

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
  const std::optional<std::string> trimmed = trim_white_space_utf8(text);
  if (!trimmed) return std::nullopt;
  std::string_view digits = *trimmed;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // Accumulated as a negative number, whose range holds every 64-bit value; past it the value
  // stays at the end of the range instead of overflowing.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::lowest();
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value < (kLowest + digit) / 10) {
      value = kLowest;
    } else {
      value = value * 10 - digit;
    }
  }
  if (negative) return value;
  return value == kLowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

std::optional<double> parse_speed(std::string_view text) {
  try {
    return parse_number(text);
  } catch (const ValueError&) {
    return std::nullopt;
  }
}

BreakConfig read_break_settings(const PacingVariables& page) {
  BreakConfig config;
  config.enabled = page.break_enabled.get();
  config.slow_enabled = page.slow_enabled.get();
  config.vary_enabled = page.vary_enabled.get();
  const auto whole = [](const StringVariable& field) {
    const std::optional<std::int64_t> value = parse_whole_number(field.get());
    if (!value) throw ValueError(kPacingParseText);
    return *value;
  };
  const auto speed = [](const StringVariable& field) {
    const std::optional<double> value = parse_speed(field.get());
    if (!value) throw ValueError(kPacingParseText);
    return PacingNumber(*value);
  };
  config.click_min = whole(page.click_min);
  config.click_max = whole(page.click_max);
  config.seconds_min = whole(page.seconds_min);
  config.seconds_max = whole(page.seconds_max);
  config.slow_rate = speed(page.slow_rate);
  config.rate_min = speed(page.rate_min);
  config.rate_max = speed(page.rate_max);
  config.rate_interval = speed(page.rate_interval);
  config.validate();
  return config;
}

void save_break_settings(const PacingVariables& page, StringVariable& hint,
                         const std::filesystem::path& path) {
  try {
    write_break_config(path, read_break_settings(page));
    hint.set(kPacingSavedText);
  } catch (const ValueError& refusal) {
    hint.set(kNotSavedPrefix + std::string(refusal.what()));
  } catch (const OsError& failure) {
    hint.set(kNotSavedPrefix + std::string(failure.what()));
  }
}

}  // namespace varn::ui
