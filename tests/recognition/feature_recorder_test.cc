// The committed tables are exactly what the recorder takes from today's reference renderings.
#include "reference/feature_recorder.h"

#include <gtest/gtest.h>

#include "recognition/feature_tables.h"
#include "recognition/table_text.h"
#include "reference/table_packer.h"

namespace varn {
namespace {

TEST(FeatureRecorder, RebuildsTheCommittedTables) {
  const reference::RecordedTables recorded = reference::record_feature_tables();
  const FeatureTableTexts& shipped = shipped_feature_table_texts();
  EXPECT_EQ(recorded.dialog_features,
            decode_table_text("DIALOG_FEATURES", shipped.dialog_features));
  EXPECT_EQ(recorded.reopen_features,
            decode_table_text("REOPEN_FEATURES", shipped.reopen_features));
  EXPECT_EQ(recorded.owner_text_variant,
            decode_table_text("OWNER_TEXT_VARIANT", shipped.owner_text_variant));
  EXPECT_EQ(recorded.close_text_variant,
            decode_table_text("CLOSE_TEXT_VARIANT", shipped.close_text_variant));
  EXPECT_EQ(recorded.owner_reopened_variant,
            decode_table_text("OWNER_REOPENED_VARIANT", shipped.owner_reopened_variant));
  EXPECT_EQ(recorded.sale_title, decode_table_text("SALE_TITLE", shipped.sale_title));
}

TEST(TablePacker, PackedTextDecodesToTheSameDocument) {
  const Json doc = Json::parse(R"({"b":[[1,2],[3,4]],"a":{"x":-5}})");
  const std::string text = reference::pack_table(doc);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.size() % 4, 0u);
  EXPECT_EQ(decode_table_text("T", text), doc);
  EXPECT_EQ(reference::compact_json(doc), R"({"b":[[1,2],[3,4]],"a":{"x":-5}})");
}

}  // namespace
}  // namespace varn
