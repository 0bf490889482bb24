#include "update/version.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace varn {
namespace {

TEST(Version, ParsesThreeGroupsAsNumbers) {
  EXPECT_EQ(version("1.18.2"), (ReleaseVersion{1, 18, 2}));
  EXPECT_EQ(version("01.0.99"), (ReleaseVersion{1, 0, 99}));
  EXPECT_EQ(version("9999.0.0"), (ReleaseVersion{9999, 0, 0}));
  EXPECT_EQ(version(Json("1.2.3")), version("01.02.03"));
  EXPECT_GT(version("1.10.0"), version("1.9.99"));
  EXPECT_GT(version("1.18.10"), version("1.18.9"));
}

TEST(Version, RefusesEverythingElse) {
  for (const char* text : {"1.18", "1.18.2.0", "1.18.12345", "1.18.2 ", "1.18.2\n", " 1.18.2", "",
                           "v1.18.2", "1.-1.2", "1..2", "+1.2.3",
                           // Digits of other scripts would name one release twice.
                           "\xD9\xA1.2.3", "1.\xEF\xBC\x92.3"}) {
    EXPECT_THROW(version(text), ValueError) << text;
    EXPECT_FALSE(is_release_version(text)) << text;
  }
  for (const Json& value : {Json(nullptr), Json(1.19), Json(1), Json(true), Json::array()}) {
    try {
      version(value);
      ADD_FAILURE() << value.dump();
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), "Invalid release version.");
    }
  }
}

}  // namespace
}  // namespace varn
