#include "update/native_feed.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/error.h"

namespace varn {
namespace {

UpdateContext context() {
  UpdateContext ctx;
  ctx.version = "1.19.22";
  ctx.target = "windows-x64";
  ctx.update_host = "updates.test";
  return ctx;
}

const std::string kPackage =
    "https://updates.test/downloads/varnlo-native/windows-x64/Varnlo-windows-x64-1.19.23.zip";

Json manifest() {
  return Json{{"app", "Varnlo"},
              {"format", "varnlo-standalone-v1"},
              {"target", "windows-x64"},
              {"version", "1.19.23"},
              {"url", kPackage},
              {"sha256", std::string(64, 'a')},
              {"size", 100}};
}

TEST(NativeFeed, AddressesFollowFromTheTarget) {
  const UpdateContext ctx = context();
  EXPECT_EQ(native_feed(ctx, "windows-x64"),
            "https://updates.test/downloads/varnlo-native/windows-x64/latest.json");
  EXPECT_EQ(native_feed(ctx, "macos-arm64"),
            "https://updates.test/downloads/varnlo-native/macos-arm64/latest.json");
  EXPECT_EQ(native_package_url(ctx, "windows-x64", "1.19.23"), kPackage);
  for (const char* target : {"Windows-x64", "linux-x64", ""}) {
    try {
      native_feed(ctx, target);
      ADD_FAILURE() << target;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), kUnsupportedPlatform);
    }
  }
}

TEST(ValidateNativeManifest, RulesApplyInOrderAndTheFirstBrokenOneSpeaks) {
  struct Row {
    const char* what;
    std::function<void(Json&)> change;
    std::string expected;
    std::string current = "1.19.22";
  };
  const auto set = [](const char* key, Json value) {
    return [key, value](Json& m) { m[key] = value; };
  };
  const auto version_and_url = [](const char* v) {
    return [v](Json& m) {
      m["version"] = v;
      m["url"] = "https://updates.test/downloads/varnlo-native/windows-x64/Varnlo-windows-x64-" +
                 std::string(v) + ".zip";
    };
  };
  const Row rows[] = {
      {"valid and newer", [](Json&) {}, "entry"},
      {"1.20.0", version_and_url("1.20.0"), "entry"},
      {"2.0.0", version_and_url("2.0.0"), "entry"},
      {"1.19.100", version_and_url("1.19.100"), "entry"},
      {"the running version", version_and_url("1.19.22"), "null"},
      {"older", version_and_url("1.18.99"), "null"},
      {"leading zeros kept in the address", version_and_url("01.19.023"), "entry"},
      {"above 0.0.0 without a current", [](Json&) {}, "entry", "0.0.0"},
      {"0.0.0 without a current", version_and_url("0.0.0"), "null", "0.0.0"},
      {"array", [](Json& m) { m = Json::array(); }, kInvalidNativeManifest},
      {"eighth key", set("notes", "x"), kInvalidNativeManifest},
      {"key missing", [](Json& m) { m.erase("size"); }, kInvalidNativeManifest},
      {"app in other case", set("app", "varnlo"), kWrongPlatform},
      {"other format", set("format", "varnlo-portable-v1"), kWrongPlatform},
      {"format a number", set("format", 1), kWrongPlatform},
      {"other target", set("target", "macos-x64"), kWrongPlatform},
      {"two groups", set("version", "1.2"), "Invalid release version."},
      {"four groups", set("version", "1.2.3.4"), "Invalid release version."},
      {"five digits", set("version", "1.2.12345"), "Invalid release version."},
      {"a number", set("version", 1.2), "Invalid release version."},
      {"plain HTTP", set("url", "http" + kPackage.substr(5)), kUnexpectedUrl},
      {"letter case", set("url", "https://Updates.test" + kPackage.substr(20)), kUnexpectedUrl},
      {"a query", set("url", kPackage + "?x"), kUnexpectedUrl},
      {"a trailing slash", set("url", kPackage + "/"), kUnexpectedUrl},
      {"url a number", set("url", 1), kUnexpectedUrl},
      {"upper-case digest", set("sha256", std::string(64, 'A')), kInvalidNativeChecksum},
      {"63 digits", set("sha256", std::string(63, 'a')), kInvalidNativeChecksum},
      {"65 digits", set("sha256", std::string(65, 'a')), kInvalidNativeChecksum},
      {"size 0", set("size", 0), kInvalidNativeSize},
      {"size above MAX_ARCHIVE", set("size", MAX_ARCHIVE + 1), kInvalidNativeSize},
      {"size true", set("size", true), kInvalidNativeSize},
      {"size 5.0", set("size", 5.0), kInvalidNativeSize},
      {"size text", set("size", "5"), kInvalidNativeSize},
      {"size beyond 64 bits", set("size", Json::parse("18446744073709551616")), kInvalidNativeSize},
      {"size 1", set("size", 1), "entry"},
      {"size MAX_ARCHIVE", set("size", MAX_ARCHIVE), "entry"},
      {"current invalid", [](Json&) {}, "Invalid release version.", "1.19"},
      // One combined fault per pair of neighbouring rules: the earlier rule wins.
      {"keys and app",
       [](Json& m) {
         m["notes"] = 1;
         m["app"] = "x";
       },
       kInvalidNativeManifest},
      {"app and digest",
       [](Json& m) {
         m["app"] = "x";
         m["sha256"] = "x";
       },
       kWrongPlatform},
      {"target and version",
       [](Json& m) {
         m["target"] = "macos-x64";
         m["version"] = "1.2";
       },
       kWrongPlatform},
      {"version and url",
       [](Json& m) {
         m["version"] = "1.2";
         m["url"] = "x";
       },
       "Invalid release version."},
      {"url and digest",
       [](Json& m) {
         m["url"] = "x";
         m["sha256"] = "x";
       },
       kUnexpectedUrl},
      {"digest and size",
       [](Json& m) {
         m["sha256"] = "x";
         m["size"] = 0;
       },
       kInvalidNativeChecksum},
      {"size and the running version",
       [&](Json& m) {
         version_and_url("1.19.22")(m);
         m["size"] = 0;
       },
       kInvalidNativeSize},
  };
  const UpdateContext ctx = context();
  for (const Row& row : rows) {
    Json m = manifest();
    row.change(m);
    std::string result;
    try {
      const auto entry = validate_native_manifest(ctx, m, "windows-x64", row.current);
      result = entry ? (*entry == m ? "entry" : "a changed entry") : "null";
    } catch (const ValueError& e) {
      result = e.what();
    }
    EXPECT_EQ(result, row.expected) << row.what;
  }
}

TEST(ValidateNativeManifest, AnUnsupportedTargetFailsAtTheAddressRule) {
  Json m = manifest();
  m["target"] = "linux-x64";
  try {
    validate_native_manifest(context(), m, "linux-x64");
    ADD_FAILURE();
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(), kUnsupportedPlatform);
  }
}

}  // namespace
}  // namespace varn
