#include "recognition/table_text.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/error.h"
#include "recognition/feature_tables.h"
#include "reference/table_packer.h"

namespace varn {
namespace {

using reference::encode_base64;
using reference::pack_table;
using reference::zlib_compress;
using ::testing::HasSubstr;

TEST(DecodeBase64, AcceptsOnlyTheCanonicalPaddedText) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", std::string()},
      {"aGk=", std::string("hi")},
      {"aQ==", std::string("i")},
      {"Zm9vYmFy", std::string("foobar")},
      {"+/+/", std::string("\xfb\xff\xbf")},
      {"aGk", std::nullopt},     // not a multiple of four
      {"aGk=\n", std::nullopt},  // line break
      {"aG k", std::nullopt},    // white space
      {"aGl=", std::nullopt},    // unused bits set
      {"aR==", std::nullopt},
      {"a===", std::nullopt},      // three pad characters
      {"aG=k", std::nullopt},      // padding inside a group
      {"aGk=aGk=", std::nullopt},  // padding before the end
      {"-_-_", std::nullopt},      // the URL-safe alphabet
  };
  for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.text;
}

TEST(DecodeBase64, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (std::size_t n : {0u, 1u, 2u, 3u, 256u}) {
    const std::string part = bytes.substr(0, n);
    EXPECT_EQ(decode_base64(encode_base64(part)), part) << n;
  }
}

TEST(InflateZlib, ChecksHeaderChecksumAndEnd) {
  const std::string doc = R"({"on":[[1,2]],"off":[[3,4]]})";
  const std::string good = zlib_compress(doc);
  EXPECT_EQ(inflate_zlib(good, 1000), doc);

  struct Case {
    const char* what;
    std::string stream;
    const char* message;
  };
  std::string bad_header = good;
  bad_header[0] = static_cast<char>(bad_header[0] ^ 0x01);
  std::string bad_adler = good;
  bad_adler.back() = static_cast<char>(bad_adler.back() ^ 0x01);
  const Case cases[] = {
      {"header", bad_header, "incorrect header check"},
      {"raw deflate", good.substr(2), "incorrect header check"},
      {"Adler-32", bad_adler, "incorrect data check"},
      {"truncated", good.substr(0, good.size() - 3), "incomplete"},
      {"trailing", good + "x", "follows the end"},
  };
  for (const Case& c : cases) {
    try {
      inflate_zlib(c.stream, 1000);
      ADD_FAILURE() << c.what << " inflated";
    } catch (const ValueError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
  EXPECT_THROW(inflate_zlib(good, doc.size() - 1), ValueError);
}

TEST(DecodeTableText, EachFaultNamesTheTableAndTheStep) {
  const Json doc = Json::parse(R"({"on":[[1,2]],"off":[[3,4]]})");
  const std::string text = pack_table(doc);
  EXPECT_EQ(decode_table_text("SALE_TITLE", text), doc);

  std::string stream = *decode_base64(text);
  stream.back() = static_cast<char>(stream.back() ^ 0x01);
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {text.substr(1),
       "The recognition table SALE_TITLE is damaged: its text is not valid Base64."},
      {encode_base64(stream),
       "The recognition table SALE_TITLE is damaged: its zlib stream does not inflate (incorrect "
       "data check)."},
      {encode_base64(zlib_compress("{\"on\": [")),
       "The recognition table SALE_TITLE is damaged: its document is not valid JSON."},
  };
  for (const Case& c : cases) {
    try {
      decode_table_text("SALE_TITLE", c.text);
      ADD_FAILURE() << c.message;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// --- Whole table sets ----------------------------------------------------------------------------

Json record(int width) {
  return Json::parse(R"({"width":)" + std::to_string(width) +
                     R"(,"height":9,"offset":[17,4],"panel_width":98,"on":[[0,0]],"off":[[1,0]]})");
}

struct Texts {
  std::string dialog = pack_table({{"name", record(407)}, {"retry", record(282)}});
  std::string reopen =
      pack_table({{"close", record(231)}, {"button", record(68)}, {"sold", record(69)}});
  std::string text_variant = pack_table({{"button", record(68)}, {"sold", record(69)}});
  std::string close_variant = pack_table(record(375));
  std::string reopened = pack_table({{"button", record(127)}, {"sold", record(111)}});
  std::string sale = pack_table(Json::parse(R"({"on":[[2,3]],"off":[[0,0]]})"));
  FeatureTableTexts view() const {
    return {dialog, reopen, text_variant, close_variant, reopened, sale};
  }
};

std::string decode_error(const FeatureTableTexts& texts) {
  try {
    decode_feature_tables(texts);
  } catch (const ValueError& e) {
    return e.what();
  }
  return "";
}

TEST(DecodeFeatureTables, SharesTheCloseRecordAndKeepsMemberOrder) {
  const Texts texts;
  const FeatureTables t = decode_feature_tables(texts.view());
  std::vector<std::string> kinds;
  for (const auto& e : t.dialog_features) kinds.push_back(e.name);
  EXPECT_EQ(kinds, (std::vector<std::string>{"name", "retry", "close"}));
  EXPECT_EQ(t.dialog_features.find_ref("close")->get(), t.reopen_features.find_ref("close")->get());
  EXPECT_EQ(t.close_text_variant->width, 375);
  EXPECT_EQ(t.sale_title.on, (std::vector<Point>{{2, 3}}));
}

TEST(DecodeFeatureTables, TheFirstDamagedTableInDecodingOrderIsReported) {
  Texts texts;
  texts.close_variant = "not base64";
  texts.sale = texts.sale.substr(4);
  EXPECT_EQ(decode_error(texts.view()),
            "The recognition table CLOSE_TEXT_VARIANT is damaged: its text is not valid Base64.");
}

TEST(DecodeFeatureTables, RefusesRecordsOfTheWrongShape) {
  struct Case {
    const char* what;
    Json dialog;
    const char* message;
  };
  Json real_width = {{"name", record(407)}, {"retry", record(282)}};
  real_width["name"]["width"] = 407.0;
  Json no_on = {{"name", record(407)}, {"retry", record(282)}};
  no_on["retry"].erase("on");
  Json bad_point = {{"name", record(407)}, {"retry", record(282)}};
  bad_point["name"]["off"] = Json::parse("[[1, 2, 3]]");
  Json bool_height = {{"name", record(407)}, {"retry", record(282)}};
  bool_height["name"]["height"] = true;
  const Case cases[] = {
      {"missing member", {{"name", record(407)}}, "its members are not the expected records"},
      {"extra member",
       {{"name", record(407)}, {"retry", record(282)}, {"more", record(1)}},
       "its members are not the expected records"},
      {"real width", real_width, "its record \"name\" \"width\" is not a valid integer"},
      {"boolean height", bool_height, "its record \"name\" \"height\" is not a valid integer"},
      {"no on list", no_on, "its record \"retry\" has no \"on\""},
      {"triple", bad_point, "its record \"name\" \"off\" is not a pair of integers"},
  };
  for (const Case& c : cases) {
    Texts texts;
    texts.dialog = pack_table(c.dialog);
    EXPECT_EQ(decode_error(texts.view()),
              std::string("The recognition table DIALOG_FEATURES is damaged: ") + c.message + ".")
        << c.what;
  }
}

}  // namespace
}  // namespace varn
