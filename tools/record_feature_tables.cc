// Records the recognition feature tables from Varnlo's reference renderings, or from screenshots
// of the game, and writes each table's JSON document into a folder, for the packer.
//
//   varnlo_record_feature_tables tables/
//   varnlo_record_feature_tables --screenshot name=name.png --screenshot store=store.png tables/
//   varnlo_pack_feature_tables tables/ src/recognition/feature_tables_data.cc
//
// A screenshot (PNG) shows the game with one dialog or the player's own store window open, at
// the game's normal size; the records of that drawing are taken from it and the others from the
// renderings. The documents are the same on every run: the sources and the seeded choices are
// fixed.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "reference/feature_recorder.h"
#include "reference/png_screenshot.h"
#include "reference/table_packer.h"

namespace {

using varn::reference::OwnerStore;
using varn::reference::ShopDialog;

constexpr const char* kUsage =
    "usage: %s [--screenshot KIND=FILE.png]... FOLDER\n"
    "KIND: name, retry, close, close-variant (the shop dialogs), store, store-text-variant,\n"
    "store-reopened (the own store window as first opened, its second rendering, after a "
    "reopen)\n";

// Puts the screenshot named by one "KIND=FILE" argument in place; false for an unknown kind.
bool add_screenshot(std::string_view argument, varn::reference::Screenshots& shots) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view kind = argument.substr(0, equals);
  const std::filesystem::path file{std::string(argument.substr(equals + 1))};
  struct DialogKind {
    const char* name;
    ShopDialog drawing;
  };
  struct StoreKind {
    const char* name;
    OwnerStore style;
  };
  constexpr DialogKind kDialogs[] = {{"name", ShopDialog::kName},
                                     {"retry", ShopDialog::kRetry},
                                     {"close", ShopDialog::kClose},
                                     {"close-variant", ShopDialog::kCloseVariant}};
  constexpr StoreKind kStores[] = {{"store", OwnerStore::kFirst},
                                   {"store-text-variant", OwnerStore::kTextVariant},
                                   {"store-reopened", OwnerStore::kReopened}};
  for (const DialogKind& d : kDialogs) {
    if (kind == d.name) {
      shots.dialogs.insert_or_assign(d.drawing, varn::reference::read_png_screenshot(file));
      return true;
    }
  }
  for (const StoreKind& k : kStores) {
    if (kind == k.name) {
      shots.stores.insert_or_assign(k.style, varn::reference::read_png_screenshot(file));
      return true;
    }
  }
  return false;
}

int points_of(const varn::Json& record) {
  return static_cast<int>(record["on"].size() + record["off"].size());
}

void write(const std::filesystem::path& folder, const char* name, const varn::Json& doc) {
  const std::string text = varn::reference::compact_json(doc);
  std::ofstream out(folder / (std::string(name) + ".json"), std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
  std::fprintf(stderr, "%-24s %5zu bytes of JSON\n", name, text.size());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    varn::reference::Screenshots shots;
    std::optional<std::filesystem::path> folder;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
        if (add_screenshot(argv[++i], shots)) continue;
      } else if (!folder && argv[i][0] != '-') {
        folder = argv[i];
        continue;
      }
      std::fprintf(stderr, kUsage, argv[0]);
      return 2;
    }
    if (!folder) {
      std::fprintf(stderr, kUsage, argv[0]);
      return 2;
    }
    std::filesystem::create_directories(*folder);
    const varn::reference::RecordedTables t = varn::reference::record_feature_tables(shots);
    write(*folder, "DIALOG_FEATURES", t.dialog_features);
    write(*folder, "REOPEN_FEATURES", t.reopen_features);
    write(*folder, "OWNER_TEXT_VARIANT", t.owner_text_variant);
    write(*folder, "CLOSE_TEXT_VARIANT", t.close_text_variant);
    write(*folder, "OWNER_REOPENED_VARIANT", t.owner_reopened_variant);
    write(*folder, "SALE_TITLE", t.sale_title);
    int total = points_of(t.close_text_variant);
    for (const varn::Json* table : {&t.dialog_features, &t.reopen_features, &t.owner_text_variant,
                                    &t.owner_reopened_variant}) {
      for (const auto& [key, record] : table->items()) total += points_of(record);
    }
    std::fprintf(stderr, "%d feature points in all\n", total);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
