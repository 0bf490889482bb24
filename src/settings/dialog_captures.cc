#include "settings/dialog_captures.h"

#include <cstdint>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "recognition/patch_compare.h"

namespace varn {

namespace {

constexpr std::string_view kFormat = "varnlo-dialogs";
constexpr std::size_t kSampleColours = 48;
constexpr std::string_view kTempPrefix = ".varn-dialog-";

// The saved rectangle's values, or nullopt when they are not integers of screen range. A missing
// entry is the empty list, which window_offset refuses like a rectangle of another size.
std::optional<std::vector<int>> saved_rect(const Json& doc) {
  const auto it = doc.find("rect");
  if (it == doc.end()) return std::vector<int>{};
  return rect_values(*it);
}

// A saved point: exactly two integers inside the saved rectangle (right and bottom outside).
std::optional<Point> saved_point(const Json& value, const WindowRect& rect) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  const auto x = as_integer_in(value[0], rect.left, std::int64_t{rect.right} - 1);
  const auto y = as_integer_in(value[1], rect.top, std::int64_t{rect.bottom} - 1);
  if (!x || !y) return std::nullopt;
  return Point{static_cast<int>(*x), static_cast<int>(*y)};
}

std::optional<PatchSample> saved_sample(const Json& value) {
  if (!value.is_array() || value.size() != kSampleColours) return std::nullopt;
  PatchSample sample;
  sample.reserve(kSampleColours);
  for (const Json& colour : value) {
    if (!colour.is_array() || colour.size() != 3) return std::nullopt;
    const auto r = as_integer_in(colour[0], 0, 255);
    const auto g = as_integer_in(colour[1], 0, 255);
    const auto b = as_integer_in(colour[2], 0, 255);
    if (!r || !g || !b) return std::nullopt;
    sample.push_back(Rgb{static_cast<int>(*r), static_cast<int>(*g), static_cast<int>(*b)});
  }
  return sample;
}

// A value that stands for "nothing saved": false, zero, an empty text, list or object (and null).
bool nothing_saved(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_boolean()) return !value.get<bool>();
  if (value.is_number()) return value == 0;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  if (value.is_array() || value.is_object()) return value.empty();
  return false;
}

enum class Outcome { kCalibration, kNothing, kFaulty };

// One calibration of the file, checked against the saved rectangle; not yet moved.
Outcome saved_calibration(const Json& doc, const char* kind, const WindowRect& rect,
                          DialogCalibration& out) {
  const auto it = doc.find(kind);
  if (it == doc.end() || nothing_saved(*it)) return Outcome::kNothing;
  const Json& cal = *it;
  if (!cal.is_object() || !cal.contains("header") || !cal.contains("sample")) {
    return Outcome::kFaulty;
  }
  struct Slot {
    const char* key;
    std::optional<Point>* point;
  };
  for (const Slot& slot :
       {Slot{"header", &out.header}, Slot{"field", &out.field}, Slot{"ok", &out.ok}}) {
    const auto entry = cal.find(slot.key);
    if (entry == cal.end()) continue;
    *slot.point = saved_point(*entry, rect);
    if (!*slot.point) return Outcome::kFaulty;
  }
  auto sample = saved_sample(cal.at("sample"));
  if (!sample || !distinctive_patch(*sample)) return Outcome::kFaulty;
  out.sample = std::move(*sample);
  return Outcome::kCalibration;
}

Json point_json(const Point& p) { return Json::array({p.x, p.y}); }

Json calibration_json(const DialogCalibration& cal) {
  Json out = Json::object();
  if (cal.header) out["header"] = point_json(*cal.header);
  if (!cal.sample.empty() || cal.header) {
    Json sample = Json::array();
    for (const Rgb& c : cal.sample) sample.push_back(Json::array({c.r, c.g, c.b}));
    out["sample"] = std::move(sample);
  }
  if (cal.field) out["field"] = point_json(*cal.field);
  if (cal.ok) out["ok"] = point_json(*cal.ok);
  return out;
}

bool bound_to(const std::optional<CalibrationBinding>& binding, const Target& target) {
  return binding && binding->identity == target.identity() && binding->rect == target.rect();
}

}  // namespace

std::optional<DialogCaptures> read_dialog_captures(const std::filesystem::path& path,
                                                   const WindowRect& rect) {
  const std::optional<Json> doc = read_json_file(path, DIALOG_CAPTURES_MAX_BYTES);
  if (!doc || !doc->is_object()) return std::nullopt;
  const auto format = doc->find("format");
  const auto version = doc->find("version");
  if (format == doc->end() || !format->is_string() ||
      format->get_ref<const std::string&>() != kFormat)
    return std::nullopt;
  if (version == doc->end() || as_integer(*version) != 1) return std::nullopt;

  // The size test comes before the calibrations: another size rejects even an empty file.
  const std::optional<std::vector<int>> saved = saved_rect(*doc);
  if (!saved) return std::nullopt;
  WindowOffset offset;
  try {
    offset = window_offset(*saved, std::vector<int>{rect.left, rect.top, rect.right, rect.bottom});
  } catch (const ValueError&) {
    return std::nullopt;
  }
  const WindowRect bound{(*saved)[0], (*saved)[1], (*saved)[2], (*saved)[3]};

  DialogCaptures captures;
  for (auto [kind, slot] :
       {std::pair{"name", &captures.name}, std::pair{"retry", &captures.retry}}) {
    DialogCalibration cal;
    switch (saved_calibration(*doc, kind, bound, cal)) {
      case Outcome::kFaulty:
        return std::nullopt;
      case Outcome::kNothing:
        break;
      case Outcome::kCalibration:
        *slot = move_calibration(cal, offset.dx, offset.dy);
        break;
    }
  }
  return captures;
}

std::string dialog_captures_text(const WindowRect& rect, const DialogCalibration& name,
                                 const DialogCalibration& retry) {
  Json doc = Json::object();
  doc["format"] = kFormat;
  doc["version"] = 1;
  doc["rect"] = Json::array({rect.left, rect.top, rect.right, rect.bottom});
  doc["name"] = calibration_json(name);
  doc["retry"] = calibration_json(retry);
  return write_json_line(doc);
}

void write_dialog_captures(const std::filesystem::path& path, const WindowRect& rect,
                           const DialogCalibration& name, const DialogCalibration& retry,
                           std::size_t max_bytes) {
  const std::string text = dialog_captures_text(rect, name, retry);
  if (text.size() > max_bytes) throw ValueError(kDialogCapturesTooLargeMessage);
  atomic_bytes(path, text, kTempPrefix);
}

CaptureIndicators capture_indicators(const std::optional<Target>& target,
                                     const DialogCalibration& name,
                                     const std::optional<CalibrationBinding>& name_target,
                                     const DialogCalibration& retry,
                                     const std::optional<CalibrationBinding>& retry_target,
                                     bool window_valid) {
  CaptureIndicators out;
  out.permit = target.has_value() && window_valid;
  if (!out.permit) return out;
  out.name_header = bound_to(name_target, *target) && name.header && !name.sample.empty();
  out.name_field = out.name_header && name.field.has_value();
  out.name_ok = out.name_header && name.ok.has_value();
  out.retry_header = bound_to(retry_target, *target) && retry.header && !retry.sample.empty();
  out.retry_ok = out.retry_header && retry.ok.has_value();
  return out;
}

}  // namespace varn
