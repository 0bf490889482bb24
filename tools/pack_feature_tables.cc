// Packs the six recorded table documents (compact JSON -> zlib -> Base64) into the generated
// source file the program carries.
//
//   varnlo_pack_feature_tables tables/ src/recognition/feature_tables_data.cc
//
// Every document is decoded again through the program's own loader before the file is written,
// so a file that would not load is never produced.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/json.h"
#include "recognition/feature_tables.h"
#include "reference/table_packer.h"

namespace {

varn::Json read(const std::filesystem::path& folder, const char* name) {
  std::ifstream in(folder / (std::string(name) + ".json"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto doc = varn::parse_json_text(text.str());
  if (!in || !doc) throw std::runtime_error("cannot read " + std::string(name) + ".json");
  return std::move(*doc);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER OUTPUT.cc\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    varn::reference::RecordedTables t{
        read(folder, "DIALOG_FEATURES"),        read(folder, "REOPEN_FEATURES"),
        read(folder, "OWNER_TEXT_VARIANT"),     read(folder, "CLOSE_TEXT_VARIANT"),
        read(folder, "OWNER_REOPENED_VARIANT"), read(folder, "SALE_TITLE")};
    const varn::reference::PackedTables packed = varn::reference::pack_tables(t);
    (void)varn::decode_feature_tables(packed.texts());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << varn::reference::generated_source(packed);
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
