#include "automations/loop_settings.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "settings/constants.h"

namespace varn {

namespace {

constexpr const char* kInvalidRecord =
    "Invalid relisting settings. Capture the loop controls again.";
constexpr const char* kInvalidConfirm = "Invalid opening confirmation setting.";
constexpr const char* kNotDigits = "Use whole quantity and meso price values without commas.";
constexpr const char* kOutOfRange = "Enter a positive quantity and meso price within game limits.";
constexpr const char* kInvalidLayout = "Invalid relisting layout.";
constexpr const char* kInvalidCaptures = "Invalid relisting captures.";
constexpr const char* kInvalidCapture = "Invalid relisting capture.";
constexpr const char* kOutsideGame = "Relisting target is outside the captured game.";
constexpr const char* kInvalidSample = "Invalid relisting sample.";
constexpr const char* kInvalidReference = "Invalid quantity/price reference.";
constexpr const char* kReferenceDiffers =
    "Capture TO SELL with the same quantity and price before starting.";
constexpr const char* kMissingCaptures =
    "Capture the item, both selected inventory tabs, Open Store and its confirmation controls "
    "first.";
constexpr const char* kLayoutChanged = "Relisting layout changed. Capture the loop controls again.";
constexpr const char* kTooLarge = "Relisting settings are too large.";

constexpr std::int64_t kMaxQuantity = 32767;
constexpr std::int64_t kMaxPrice = 2147483647;
constexpr std::int64_t kMaxCoordinate = 100000;
constexpr std::size_t kItemSampleColours = 400;  // 20 x 20 pixels around the item
constexpr std::size_t kPatchSampleColours = 48;  // the patch grid of every other control

[[noreturn]] void refuse(const char* message) { throw ValueError(message); }

bool is_loop_key(std::string_view key) {
  return std::find(LOOP_KEYS.begin(), LOOP_KEYS.end(), key) != LOOP_KEYS.end();
}

// The format version is the integer 1, as in every settings file: neither 1.0 nor true.
bool is_version_one(const Json& value) { return as_integer(value) == 1; }

// Step 3 of validation for one of the two amount texts.
void check_amount(const Json& value, std::int64_t limit, bool complete) {
  const auto text = as_string(value);
  if (!text || text->size() > 10 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    refuse(kNotDigits);
  }
  if (complete || !text->empty()) {
    std::int64_t amount = 0;
    for (char c : *text) amount = amount * 10 + (c - '0');  // at most ten digits: no overflow
    if (amount < 1 || amount > limit) refuse(kOutOfRange);
  }
}

// The record's rectangle as four integers, or an empty list; kInvalidLayout otherwise.
std::vector<std::int64_t> check_bounds(const Json& value) {
  if (!value.is_array() || (value.size() != 0 && value.size() != 4)) refuse(kInvalidLayout);
  std::vector<std::int64_t> bounds;
  for (const Json& item : value) {
    const auto v = as_integer_in(item, -kMaxCoordinate, kMaxCoordinate);
    if (!v) refuse(kInvalidLayout);
    bounds.push_back(*v);
  }
  if (!bounds.empty() && (bounds[0] >= bounds[2] || bounds[1] >= bounds[3])) {
    refuse(kInvalidLayout);
  }
  return bounds;
}

bool is_colour(const Json& value) {
  return value.is_array() && value.size() == 3 &&
         std::all_of(value.begin(), value.end(),
                     [](const Json& c) { return as_integer_in(c, 0, 255).has_value(); });
}

void check_capture(const std::string& key, const Json& entry,
                   const std::vector<std::int64_t>& bounds) {
  if (!has_exact_keys(entry, {"point", "sample"})) refuse(kInvalidCapture);
  const Json& point = entry.at("point");
  if (bounds.size() != 4 || !point.is_array() || point.size() != 2) refuse(kOutsideGame);
  const auto x = as_integer(point[0]);
  const auto y = as_integer(point[1]);
  if (!x || !y || *x < bounds[0] || *x >= bounds[2] || *y < bounds[1] || *y >= bounds[3]) {
    refuse(kOutsideGame);
  }
  const Json& sample = entry.at("sample");
  const std::size_t colours = key == "item" ? kItemSampleColours : kPatchSampleColours;
  if (!sample.is_array() || sample.size() != colours ||
      !std::all_of(sample.begin(), sample.end(), is_colour)) {
    refuse(kInvalidSample);
  }
}

bool is_mask(const Json& value) {
  const auto text = as_string(value);
  return text && text->size() == kSaleMaskLength &&
         std::all_of(text->begin(), text->end(), [](char c) { return c == '0' || c == '1'; });
}

void check_reference(const Json& ref) {
  if (ref.is_null()) return;
  if (!has_exact_keys(ref, {"quantity", "price", "quantity_mask", "price_mask"}) ||
      !ref.at("quantity").is_string() || !ref.at("price").is_string() ||
      !is_mask(ref.at("quantity_mask")) || !is_mask(ref.at("price_mask"))) {
    refuse(kInvalidReference);
  }
}

void check_complete(const Json& value, const std::vector<std::int64_t>& bounds,
                    const std::optional<WindowRect>& rect) {
  const Json& ref = value.at("sale_reference");
  if (ref.is_null() || ref.at("quantity") != value.at("quantity") ||
      ref.at("price") != value.at("price")) {
    refuse(kReferenceDiffers);
  }
  std::vector<std::string> required = {"item", "cash", "open", "etc"};
  if (value.at("confirm").get<bool>()) {
    required.push_back("confirm_header");
    required.push_back("confirm_ok");
  }
  const Json& captures = value.at("captures");
  for (const auto& key : required) {
    if (!captures.contains(key)) refuse(kMissingCaptures);
  }
  if (!rect ||
      bounds != std::vector<std::int64_t>{rect->left, rect->top, rect->right, rect->bottom}) {
    refuse(kLayoutChanged);
  }
}

}  // namespace

Json default_loop_settings() {
  Json record = Json::object();
  record["version"] = 1;
  record["rect"] = Json::array();
  record["captures"] = Json::object();
  record["quantity"] = "1";
  record["price"] = "";
  record["confirm"] = true;
  record["sale_reference"] = nullptr;
  return record;
}

const Json& validate_loop_settings(const Json& value, bool complete,
                                   const std::optional<WindowRect>& rect) {
  if (!has_exact_keys(value, {"version", "rect", "captures", "quantity", "price", "confirm",
                              "sale_reference"}) ||
      !is_version_one(value.at("version"))) {
    refuse(kInvalidRecord);
  }
  if (!value.at("confirm").is_boolean()) refuse(kInvalidConfirm);
  check_amount(value.at("quantity"), kMaxQuantity, complete);
  check_amount(value.at("price"), kMaxPrice, complete);
  const std::vector<std::int64_t> bounds = check_bounds(value.at("rect"));

  const Json& captures = value.at("captures");
  if (!captures.is_object()) refuse(kInvalidCaptures);
  for (const auto& [key, entry] : captures.items()) {
    if (!is_loop_key(key)) refuse(kInvalidCaptures);
  }
  for (const auto& [key, entry] : captures.items()) check_capture(key, entry, bounds);

  check_reference(value.at("sale_reference"));
  if (complete) check_complete(value, bounds, rect);
  return value;
}

Json read_loop_settings(const std::filesystem::path& path) {
  // At most one byte beyond the cap is read, so an oversized file is never read whole.
  std::optional<std::string> bytes = read_capped(path, kLoopSettingsMaxBytes);
  if (!bytes || bytes->size() > kLoopSettingsMaxBytes) return default_loop_settings();
  // The file is UTF-8 (a byte-order mark is tolerated); other encodings are not read.
  std::string_view text = *bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<Json> doc = parse_utf8_json(text);
  if (!doc) return default_loop_settings();
  try {
    validate_loop_settings(*doc);
  } catch (const Error&) {
    return default_loop_settings();
  }
  return std::move(*doc);
}

std::string loop_settings_bytes(const Json& record, std::size_t max_bytes) {
  std::string bytes = write_json_line(record);
  if (bytes.size() > max_bytes) refuse(kTooLarge);
  return bytes;
}

void write_loop_settings(const std::filesystem::path& path, const Json& record) {
  validate_loop_settings(record);
  atomic_bytes(path, loop_settings_bytes(record));
}

}  // namespace varn
