// One stored piece of game text as the recognisers look for it, and the ordered name -> record
// mappings the feature tables are made of.
//
//   const TextFeature& name = feature_tables().dialog_features.at("name");
//   double s = panel.width / double(name.panel_width);
//   for (Point p : name.on) right = std::max(right, p.x);   // box-relative, reference pixels
//
// All lengths are pixels of the reference image the record was taken from; a recogniser scales
// them by the measured anchor width over `panel_width`.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/geometry.h"

namespace varn {

// An inclusive range of panel heights at reference scale.
struct HeightRange {
  int lo = 0;
  int hi = 0;
  friend bool operator==(const HeightRange&, const HeightRange&) = default;
};

struct TextFeature {
  int width = 0;  // the text's bounding box
  int height = 0;
  Point offset;            // box top-left from the anchor's top-left; either part may be negative
  int panel_width = 0;     // the anchor's width in the reference image
  std::vector<Point> on;   // box-relative positions in text colour
  std::vector<Point> off;  // box-relative positions not in text colour
  std::optional<Point> ok_offset;           // shop dialogs: the OK button from the panel corner
  std::optional<Point> field_offset;        // the store-name dialog's text field
  std::optional<HeightRange> height_range;  // the close variant's accepted panel heights
  friend bool operator==(const TextFeature&, const TextFeature&) = default;
};

using FeatureRef = std::shared_ptr<const TextFeature>;

// A table of named records that keeps its members in order. Records are shared pointers so that
// two tables can hold the very same record (the close confirmation is one object in both).
class FeatureMap {
 public:
  struct Entry {
    std::string name;
    FeatureRef feature;
  };

  void add(std::string name, FeatureRef feature) {
    entries_.push_back({std::move(name), std::move(feature)});
  }
  // The record named `name`, or null.
  const TextFeature* find(std::string_view name) const {
    const FeatureRef* ref = find_ref(name);
    return ref ? ref->get() : nullptr;
  }
  const FeatureRef* find_ref(std::string_view name) const {
    for (const Entry& e : entries_) {
      if (e.name == name) return &e.feature;
    }
    return nullptr;
  }
  // The record named `name`; std::out_of_range when the table has none (every table's members
  // are fixed at load, so this is a programming error, never a property of a frame).
  const TextFeature& at(std::string_view name) const {
    const TextFeature* f = find(name);
    if (!f) throw std::out_of_range("no feature record named " + std::string(name));
    return *f;
  }
  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace varn
