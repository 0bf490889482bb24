// The recognition feature tables: the stored text features the shop-dialog and own-store
// recognisers compare frames with, and the title mask of the TO SELL dialog.
//
//   varn::load_feature_tables();   // first thing in main: a damaged table ends the program here
//   const FeatureTables& t = feature_tables();
//   for (const auto& [kind, feature] : t.dialog_features) kinds.push_back(kind);  // "name", ...
//
// The tables are decoded once from the text constants of feature_tables_data.cc and never
// change afterwards, so readers on any thread need no lock.
#pragma once

#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "recognition/text_feature.h"

namespace varn {

// A grid of on and off cells with no size or anchor of its own.
struct CellMask {
  std::vector<Point> on;
  std::vector<Point> off;
  friend bool operator==(const CellMask&, const CellMask&) = default;
};

struct FeatureTables {
  // Shop-dialog headers by kind, in the order the recogniser tries them: "name", "retry", and
  // "close", which is the very record `reopen_features` holds under "close".
  FeatureMap dialog_features;
  // "close" (the close-store confirmation), "button" (Close Store) and "sold" (Sold Items): the
  // first own-store label set.
  FeatureMap reopen_features;
  // "button" and "sold": the second own-store label set.
  FeatureMap owner_text_variant;
  // The close-store confirmation in its second layout, with its own accepted panel heights.
  FeatureRef close_text_variant;
  // "button" and "sold" as the store window draws them after a reopen: the third label set.
  FeatureMap owner_reopened_variant;
  // The TO SELL dialog's title: 56 x 12 cells, on = dark text, off = light background.
  CellMask sale_title;
};

// The six stored texts, in decoding order.
struct FeatureTableTexts {
  std::string_view dialog_features;
  std::string_view reopen_features;
  std::string_view owner_text_variant;
  std::string_view close_text_variant;
  std::string_view owner_reopened_variant;
  std::string_view sale_title;
};

// The texts the program carries (generated into feature_tables_data.cc).
const FeatureTableTexts& shipped_feature_table_texts();

// Decodes all six texts in their fixed order: dialog features, reopen features (whose "close" then
// joins the dialog features, shared), owner text variant, close text variant, owner reopened
// variant, sale title. Each is Base64 decoded, inflated and parsed as JSON, and its records are
// read into typed form; any fault is a ValueError naming the table. No fallback.
FeatureTables decode_feature_tables(const FeatureTableTexts& texts);

// The program's tables, decoded from the shipped texts on the first call. main calls
// load_feature_tables() before anything else so that a damaged table stops the program with the
// decoding error before any window exists; later calls return the same tables.
const FeatureTables& feature_tables();
void load_feature_tables();

}  // namespace varn
