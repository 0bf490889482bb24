// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/local_time.h"
#include "core/name_text.h"
#include "core/number_text.h"
#include "core/rounding.h"
#include "core/unicode.h"
#include "core/write_all.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void clock_example() {
  // example: core/clock.h
  Clock now = monotonic_clock();
  double started = now();
  // end example
  (void)started;
}

[[maybe_unused]] void error_example(bool valid, const std::function<void()>& save,
                                    std::string& status) {
  // example: core/error.h
  if (!valid) throw varn::ValueError("Enter a store name with 1–40 visible characters.");
  try { save(); } catch (const varn::OsError& e) { status = e.what(); }
  // end example
}

[[maybe_unused]] void file_io_example(const std::filesystem::path& path,
                                      const std::filesystem::path& folder, std::string_view text) {
  // example: core/file_io.h
  auto bytes = read_capped(path, 4096);   // nullopt: missing or unreadable
  if (bytes && bytes->size() > 4096) return;  // oversized, recognised without reading it whole
  atomic_bytes(folder / "current.json", text);
  atomic_bytes(folder / "Varnlo Preferences.json", text, ".varn-prefs-");
  // end example
}

[[maybe_unused]] Json json_example(std::string_view bytes, const Json& defaults) {
  // example: core/json.h
  auto doc = parse_json_text(bytes);                 // nullopt on any fault
  if (!doc || !has_exact_keys(*doc, {"shortcut", "rate"})) return defaults;
  auto rate = as_number(doc->at("rate"));           // a boolean is not a number
  std::string line = write_json_line({{"shortcut", "Alt+B"}, {"rate", 6.0}});
  // {"shortcut": "Alt+B", "rate": 6.0}
  // end example
  (void)rate;
  return *doc;
}

[[maybe_unused]] void local_time_example() {
  // example: core/local_time.h
  const std::time_t now = std::time(nullptr);
  std::optional<std::tm> here = local_tm(now);   // the machine's time zone
  std::optional<std::tm> utc = utc_tm(now);
  // end example
  (void)here;
  (void)utc;
}

[[maybe_unused]] void name_text_example() {
  // example: core/name_text.h
  std::string name = name_text("  My Store  ");   // "My Store"
  name_text("");   // throws ValueError("Enter a store name with 1–40 visible characters.")
  // end example
}

[[maybe_unused]] void number_text_example() {
  // example: core/number_text.h
  std::string count = int_text(3000);    // "3000"
  std::string rate = real_text(6.0);     // "6.0"; real_text(0.5) "0.5", real_text(1e16) "1e+16"
  double limit = parse_number(" 2.5 ");  // 2.5; parse_number("abc") throws ValueError
  // end example
  (void)limit;
}

[[maybe_unused]] void rounding_example() {
  // example: core/rounding.h
  double even = round_even(16.5);     // 16.0; round_even(17.5) is 18.0
  double cents = round_to(0.125, 2);  // 0.12: from the exact value of the double, ties to even
  // end example
  (void)even;
  (void)cents;
}

[[maybe_unused]] void unicode_example(std::string_view text) {
  // example: core/unicode.h
  auto cps = decode_utf8(text);          // nullopt for any invalid byte sequence
  std::u16string wide = to_utf16(*cps);  // what Win32 text functions take
  // end example
}

[[maybe_unused]] void write_all_example(
    int fd, std::string_view content, const std::filesystem::path& path,
    const std::function<void(int, const std::filesystem::path&)>& fail) {
  // example: core/write_all.h
  if (const int error = write_all(fd, content); error != 0) fail(error, path);
  // end example
}
// clang-format on
}  // namespace
}  // namespace varn
