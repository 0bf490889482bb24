// The packer: a table document as the program carries it (compact JSON, one zlib stream, padded
// standard Base64 without line breaks), and the generated source file that holds all six.
//
//   std::string text = pack_table(doc);      // decode_table_text(name, text) == doc
//   write_file(path, generated_source(recorded));
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "recognition/feature_tables.h"
#include "reference/feature_recorder.h"

namespace varn::reference {

std::string encode_base64(std::string_view bytes);
std::string zlib_compress(std::string_view bytes);  // level 9, one stream with header and Adler-32
std::string compact_json(const Json& doc);          // no white space, member order kept

std::string pack_table(const Json& doc);

// The six packed texts in decoding order.
struct PackedTables {
  std::string dialog_features, reopen_features, owner_text_variant, close_text_variant,
      owner_reopened_variant, sale_title;
  FeatureTableTexts texts() const {
    return {dialog_features,    reopen_features,        owner_text_variant,
            close_text_variant, owner_reopened_variant, sale_title};
  }
};
PackedTables pack_tables(const RecordedTables& tables);

// The C++ source of src/recognition/feature_tables_data.cc for these tables.
std::string generated_source(const PackedTables& packed);

}  // namespace varn::reference
