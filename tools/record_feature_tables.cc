// Records the recognition feature tables from Varnlo's reference renderings and writes each
// table's JSON document into a folder, for the packer.
//
//   varnlo_record_feature_tables tables/
//   varnlo_pack_feature_tables tables/ src/recognition/feature_tables_data.cc
//
// The documents are the same on every run: the renderings and the seeded choices are fixed.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/recognition/feature_recorder.h"
#include "support/recognition/table_packer.h"

namespace {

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const varn::reference::RecordedTables t = varn::reference::record_feature_tables();
    write(folder, "DIALOG_FEATURES", t.dialog_features);
    write(folder, "REOPEN_FEATURES", t.reopen_features);
    write(folder, "OWNER_TEXT_VARIANT", t.owner_text_variant);
    write(folder, "CLOSE_TEXT_VARIANT", t.close_text_variant);
    write(folder, "OWNER_REOPENED_VARIANT", t.owner_reopened_variant);
    write(folder, "SALE_TITLE", t.sale_title);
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
