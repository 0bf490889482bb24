#include "recognition/feature_tables.h"

#include <initializer_list>
#include <memory>
#include <string>

#include "core/error.h"
#include "core/json.h"
#include "recognition/table_text.h"

namespace varn {
namespace {

// Coordinates in the tables are a few hundred pixels; this only keeps a damaged number from
// overflowing the scaled arithmetic of the readers.
constexpr std::int64_t kCoordinateLimit = 1'000'000;

// Reads one table's records into typed form. The records' invariants (points inside the box,
// non-empty lists) are the tables' own business and are tested with them; here only the shape the
// readers rely on is checked, so that a damaged document fails at load and not in a recogniser.
class TableReader {
 public:
  explicit TableReader(std::string_view table) : table_(table) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw ValueError("The recognition table " + std::string(table_) + " is damaged: " + what + ".");
  }

  int integer(const Json& value, const std::string& where,
              std::int64_t lo = -kCoordinateLimit) const {
    const auto v = as_integer_in(value, lo, kCoordinateLimit);
    if (!v) fail(where + " is not a valid integer");
    return static_cast<int>(*v);
  }

  Point pair(const Json& value, const std::string& where) const {
    if (!value.is_array() || value.size() != 2) fail(where + " is not a pair of integers");
    return {integer(value[0], where), integer(value[1], where)};
  }

  std::vector<Point> points(const Json& record, const char* key, const std::string& where) const {
    const std::string at = where + " \"" + key + "\"";
    if (!record.contains(key) || !record[key].is_array()) fail(at + " is not a list of points");
    std::vector<Point> out;
    out.reserve(record[key].size());
    for (const Json& p : record[key]) out.push_back(pair(p, at));
    return out;
  }

  std::optional<Point> optional_pair(const Json& record, const char* key,
                                     const std::string& where) const {
    if (!record.contains(key)) return std::nullopt;
    return pair(record[key], where + " \"" + key + "\"");
  }

  FeatureRef record(const Json& value, const std::string& where) const {
    if (!value.is_object()) fail(where + " is not a record");
    auto f = std::make_shared<TextFeature>();
    for (const char* key : {"width", "height", "offset", "panel_width", "on", "off"}) {
      if (!value.contains(key)) fail(where + " has no \"" + key + "\"");
    }
    f->width = integer(value["width"], where + " \"width\"", 1);
    f->height = integer(value["height"], where + " \"height\"", 1);
    f->panel_width = integer(value["panel_width"], where + " \"panel_width\"", 1);
    f->offset = pair(value["offset"], where + " \"offset\"");
    f->on = points(value, "on", where);
    f->off = points(value, "off", where);
    f->ok_offset = optional_pair(value, "ok_offset", where);
    f->field_offset = optional_pair(value, "field_offset", where);
    if (const auto range = optional_pair(value, "height_range", where)) {
      f->height_range = HeightRange{range->x, range->y};
    }
    return f;
  }

  FeatureMap mapping(const Json& doc, std::initializer_list<std::string_view> members) const {
    if (!has_exact_keys(doc, members)) fail("its members are not the expected records");
    FeatureMap map;
    for (const auto& [name, value] : doc.items()) {
      map.add(name, record(value, "its record \"" + name + "\""));
    }
    return map;
  }

  CellMask mask(const Json& doc) const {
    if (!has_exact_keys(doc, {"on", "off"})) fail("its members are not \"on\" and \"off\"");
    return {points(doc, "on", "its list"), points(doc, "off", "its list")};
  }

 private:
  std::string_view table_;
};

Json decode(std::string_view table, std::string_view text) {
  return decode_table_text(table, text);
}

}  // namespace

FeatureTables decode_feature_tables(const FeatureTableTexts& texts) {
  FeatureTables t;
  {
    constexpr std::string_view name = "DIALOG_FEATURES";
    t.dialog_features =
        TableReader(name).mapping(decode(name, texts.dialog_features), {"name", "retry"});
  }
  {
    constexpr std::string_view name = "REOPEN_FEATURES";
    t.reopen_features =
        TableReader(name).mapping(decode(name, texts.reopen_features), {"close", "button", "sold"});
  }
  // One record in two tables: the confirmation recogniser and the reopen worker read the same
  // object.
  t.dialog_features.add("close", *t.reopen_features.find_ref("close"));
  {
    constexpr std::string_view name = "OWNER_TEXT_VARIANT";
    t.owner_text_variant =
        TableReader(name).mapping(decode(name, texts.owner_text_variant), {"button", "sold"});
  }
  {
    constexpr std::string_view name = "CLOSE_TEXT_VARIANT";
    t.close_text_variant =
        TableReader(name).record(decode(name, texts.close_text_variant), "its record");
  }
  {
    constexpr std::string_view name = "OWNER_REOPENED_VARIANT";
    t.owner_reopened_variant =
        TableReader(name).mapping(decode(name, texts.owner_reopened_variant), {"button", "sold"});
  }
  {
    constexpr std::string_view name = "SALE_TITLE";
    t.sale_title = TableReader(name).mask(decode(name, texts.sale_title));
  }
  return t;
}

const FeatureTables& feature_tables() {
  // Decoded on first use (main makes that the first thing the program does), never from a static
  // initialiser, so a damaged table is an ordinary exception with a sentence.
  static const FeatureTables tables = decode_feature_tables(shipped_feature_table_texts());
  return tables;
}

void load_feature_tables() { (void)feature_tables(); }

}  // namespace varn
