// The feature-table recorder: finds each feature's anchor in a reference rendering with the
// recognisers' own panel and button finders, classifies the pixels of the feature's box with the
// reader's own colour test and picks on and off points that meet every count, span, order and
// pinned point the tables promise. The choice is seeded and deterministic, and every record is
// checked by running the real matchers on fresh renderings (scales 0.8, 1 and 1.25 for the shop
// dialogs, 1 for the own store) before it is accepted. A record can also be taken from a
// screenshot of the game instead: it is then checked on that screenshot.
//
//   RecordedTables t = record_feature_tables();       // throws std::runtime_error on any fault
//   std::string packed = pack_table(t.dialog_features);
//   Screenshots shots;
//   shots.dialogs.emplace(ShopDialog::kName, read_png_screenshot("name.png"));
//   RecordedTables mine = record_feature_tables(shots);  // "name" from the game, the rest drawn
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "desktop/screen_frame.h"
#include "recognition/feature_tables.h"
#include "reference/reference_renderer.h"

namespace varn::reference {

// The six table documents, members in the stored order.
struct RecordedTables {
  Json dialog_features;         // {"name": ..., "retry": ...}
  Json reopen_features;         // {"close": ..., "button": ..., "sold": ...}
  Json owner_text_variant;      // {"button": ..., "sold": ...}
  Json close_text_variant;      // one record
  Json owner_reopened_variant;  // {"button": ..., "sold": ...}
  Json sale_title;              // {"on": ..., "off": ...}
};

// Screenshots of the game to record from in place of the reference renderings: each shows its
// dialog (or the player's own store window in that style) at the size the tables are recorded at,
// with exactly one panel (or Close Store box) of the record's anchor width.
struct Screenshots {
  std::map<ShopDialog, ScreenFrame> dialogs;
  std::map<OwnerStore, ScreenFrame> stores;
};

// Throws std::runtime_error naming the record that cannot be made, and why.
RecordedTables record_feature_tables(const Screenshots& screenshots = {});

// The TO SELL title mask, "#" for an on cell, "." for an off cell, row 0 first.
const std::vector<std::string>& sale_title_grid();

// The documents in typed form, as the loader would give them (with the shared "close" record).
FeatureTables typed_tables(const RecordedTables& tables);

}  // namespace varn::reference
