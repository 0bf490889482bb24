#include "update/update_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/error.h"
#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/test_ca.h"
#include "update/fetch.h"
#include "update/json_bytes.h"
#include "update/native_feed.h"

namespace varn {
namespace {

const std::string kFeed = "https://updates.test/downloads/varnlo-updates/latest.json";

Json script_feed() {
  return Json{{"app", "Varnlo"},
              {"version", "1.19.23"},
              {"url", "https://updates.test/packages/Varnlo-1.19.23.zip"},
              {"sha256", std::string(64, 'a')},
              {"size", 100},
              {"notes", "kept"}};
}

// "entry", "null" or the text of the value error.
template <typename Check>
std::string result_of(Check&& check) {
  try {
    const std::optional<Json> entry = check();
    return entry ? "entry" : "null";
  } catch (const ValueError& e) {
    return e.what();
  }
}

struct Row {
  const char* what;
  std::function<void(Json&)> change;
  std::string expected;
  std::string current = "1.19.22";
};

TEST(ValidateManifest, RulesApplyInOrderAndTheFirstBrokenOneSpeaks) {
  const std::string https_rule = kHttpsRule;
  const Row rows[] = {
      {"valid and newer", [](Json&) {}, "entry"},
      {"same version", [](Json& f) { f["version"] = "1.19.22"; }, "null"},
      {"older patch", [](Json& f) { f["version"] = "1.19.21"; }, "null"},
      {"groups compare as numbers", [](Json& f) { f["version"] = "1.19.100"; }, "entry"},
      {"array", [](Json& f) { f = Json::array({1}); }, kNotAFeed},
      {"string", [](Json& f) { f = "Varnlo"; }, kNotAFeed},
      {"number", [](Json& f) { f = 3; }, kNotAFeed},
      {"app missing", [](Json& f) { f.erase("app"); }, kNotAFeed},
      {"app null", [](Json& f) { f["app"] = nullptr; }, kNotAFeed},
      {"app lower case", [](Json& f) { f["app"] = "varnlo"; }, kNotAFeed},
      {"app with a space", [](Json& f) { f["app"] = "Varnlo "; }, kNotAFeed},
      {"two groups", [](Json& f) { f["version"] = "1.19"; }, "Invalid release version."},
      {"a number", [](Json& f) { f["version"] = 1.19; }, "Invalid release version."},
      {"current invalid", [](Json&) {}, "Invalid release version.", "1.19"},
      {"url with another path and :443",
       [](Json& f) { f["url"] = "https://UPDATES.test:443/other?x=1"; }, "entry"},
      {"url on another host", [](Json& f) { f["url"] = "https://cdn.test/x.zip"; },
       kForeignDownload},
      {"url on another port", [](Json& f) { f["url"] = "https://updates.test:8443/x.zip"; },
       kForeignDownload},
      {"plain HTTP url", [](Json& f) { f["url"] = "http://updates.test/x.zip"; }, https_rule},
      {"url missing", [](Json& f) { f.erase("url"); }, kForeignDownload},
      {"url a number", [](Json& f) { f["url"] = 7; }, kForeignDownload},
      {"upper-case digest", [](Json& f) { f["sha256"] = std::string(64, 'F'); }, "entry"},
      {"63 digits", [](Json& f) { f["sha256"] = std::string(63, 'a'); }, kMissingChecksum},
      {"65 digits", [](Json& f) { f["sha256"] = std::string(65, 'a'); }, kMissingChecksum},
      {"a g", [](Json& f) { f["sha256"] = std::string(63, 'a') + "g"; }, kMissingChecksum},
      {"spaces", [](Json& f) { f["sha256"] = " " + std::string(64, 'a') + " "; }, kMissingChecksum},
      {"size 1", [](Json& f) { f["size"] = 1; }, "entry"},
      {"size 5242880", [](Json& f) { f["size"] = 5242880; }, "entry"},
      {"size 0", [](Json& f) { f["size"] = 0; }, kInvalidSize},
      {"size 5242881", [](Json& f) { f["size"] = 5242881; }, kInvalidSize},
      {"size -1", [](Json& f) { f["size"] = -1; }, kInvalidSize},
      {"size true", [](Json& f) { f["size"] = true; }, kInvalidSize},
      {"size 1.0", [](Json& f) { f["size"] = 1.0; }, kInvalidSize},
      {"size text", [](Json& f) { f["size"] = "100"; }, kInvalidSize},
      {"size missing", [](Json& f) { f.erase("size"); }, kInvalidSize},
      // One combined fault per pair of neighbouring rules: the earlier rule wins.
      {"app and version",
       [](Json& f) {
         f["app"] = "varnlo";
         f["version"] = "1.19";
       },
       kNotAFeed},
      {"version and url",
       [](Json& f) {
         f["version"] = 1.19;
         f["url"] = "https://cdn.test/";
         f["sha256"] = "x";
         f["size"] = 0;
       },
       "Invalid release version."},
      {"current version and url", [](Json& f) { f["url"] = 7; }, "Invalid release version.",
       "1.19.22.1"},
      {"url and digest",
       [](Json& f) {
         f["url"] = "https://cdn.test/";
         f["sha256"] = "x";
       },
       kForeignDownload},
      {"plain url and digest",
       [](Json& f) {
         f["url"] = "http://updates.test/";
         f["sha256"] = "x";
       },
       https_rule},
      {"digest and size",
       [](Json& f) {
         f["sha256"] = "x";
         f["size"] = 0;
       },
       kMissingChecksum},
      {"size and an older version",
       [](Json& f) {
         f["size"] = 0;
         f["version"] = "1.0.0";
       },
       kInvalidSize},
  };
  for (const Row& row : rows) {
    Json feed = script_feed();
    row.change(feed);
    EXPECT_EQ(result_of([&] { return validate_manifest(feed, row.current, kFeed); }), row.expected)
        << row.what;
  }
}

TEST(ValidateManifest, TheEntryIsTheWholeFeedObject) {
  const Json feed = script_feed();
  EXPECT_EQ(validate_manifest(feed, "1.19.22", kFeed), feed);
}

TEST(ParseJsonBytes, ReadsEveryEncodingAndKeepsTheLastOfARepeatedKey) {
  EXPECT_EQ(parse_json_bytes(R"({"a": 1, "b": 2, "a": 3})").dump(), R"({"a":3,"b":2})");
  EXPECT_EQ(parse_json_bytes("\xEF\xBB\xBF[1]"), Json::array({1}));
  EXPECT_EQ(parse_json_bytes(std::string("\xFF\xFE[\0001\0]\0", 8)), Json::array({1}));
  EXPECT_EQ(parse_json_bytes(std::string("\0\0\0[\0\0\0001\0\0\0]", 12)), Json::array({1}));
  for (const std::string bytes : {"", "{", "[1] [2]", "\xFF", "{\"a\": 01}"}) {
    try {
      parse_json_bytes(bytes);
      ADD_FAILURE() << bytes;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), kNotJson);
    }
  }
}

TEST(UpdateCheck, ABuildWithoutAnUpdateServerSaysSo) {
  UpdateContext ctx;
  ctx.version = "1.19.22";
  EXPECT_EQ(result_of([&] { return check_update(ctx); }), kNoUpdateHost);
  ctx.target = "windows-x64";
  EXPECT_EQ(result_of([&] { return check_update(ctx); }), kNoUpdateHost);
}

// Both kinds of check against nginx on the loopback address, one feed file rewritten per row. The
// second site serves the same files with a second Content-Length beside each file's own.
class LoopbackCheck : public ::testing::Test {
 protected:
  LoopbackCheck()
      : ca_(dir_.path(), "main"),
        server_(dir_.path() / "nginx",
                {{ca_.issue("site", {"localhost", "127.0.0.1"}), ""},
                 {ca_.issue("framed", {"127.0.0.1"}), "add_header Content-Length 20;"}}) {
    ctx_.version = "1.19.22";
    ctx_.ca_file = ca_.cert_file();
    ctx_.update_host = "127.0.0.1:" + std::to_string(server_.port(0));
  }

  // The check's result for this feed body ("missing" removes the file): "entry", "null" or the
  // text of any error.
  std::string check(const std::string& path, const std::optional<std::string>& body) {
    const auto file = server_.root() / path.substr(1);
    if (body) {
      std::filesystem::create_directories(file.parent_path());
      testing::write_file(file, *body);
    } else {
      std::filesystem::remove(file);
    }
    try {
      const auto entry = check_update(ctx_);
      return entry ? "entry" : "null";
    } catch (const Error& e) {
      return e.what();
    }
  }

  testing::TempDir dir_;
  testing::TestCa ca_;
  testing::NginxServer server_;
  UpdateContext ctx_;
};

std::string padded(Json doc, std::size_t size) {
  std::string text = doc.dump();
  text.insert(text.size() - 1, size - text.size(), ' ');
  return text;
}

TEST_F(LoopbackCheck, FolderRelease) {
  Json feed = script_feed();
  feed["url"] = "https://" + ctx_.update_host + "/p.zip";
  Json same = feed;
  same["version"] = "1.19.22";
  Json foreign = feed;
  foreign["url"] = "https://localhost:" + std::to_string(server_.port(0)) + "/p.zip";
  const std::string path = kFeedPath;
  EXPECT_EQ(check(path, feed.dump()), "entry");
  EXPECT_EQ(check(path, padded(feed, 16384)), "entry");
  EXPECT_EQ(check(path, same.dump()), "null");
  EXPECT_EQ(check(path, foreign.dump()), kForeignDownload);
  EXPECT_EQ(check(path, "{\"app\": "), kNotJson);
  EXPECT_EQ(check(path, padded(feed, 16385)), kTooLarge);
  EXPECT_EQ(check(path, std::nullopt), "Update server answered 404 Not Found.");
}

TEST_F(LoopbackCheck, CompiledRelease) {
  ctx_.target = "windows-x64";
  const std::string path = "/downloads/varnlo-native/windows-x64/latest.json";
  Json manifest = {
      {"app", "Varnlo"},
      {"format", kNativeFormat},
      {"target", "windows-x64"},
      {"version", "1.19.23"},
      {"url", "https://" + ctx_.update_host +
                  "/downloads/varnlo-native/windows-x64/Varnlo-windows-x64-1.19.23.zip"},
      {"sha256", std::string(64, '0')},
      {"size", 5}};
  Json same = manifest;
  same["version"] = "1.19.22";
  same["url"] = native_package_url(ctx_, "windows-x64", "1.19.22");
  Json wrong = manifest;
  wrong["target"] = "macos-x64";
  EXPECT_EQ(check(path, manifest.dump()), "entry");
  EXPECT_EQ(check(path, padded(manifest, 16384)), "entry");
  EXPECT_EQ(check(path, same.dump()), "null");
  EXPECT_EQ(check(path, wrong.dump()), kWrongPlatform);
  EXPECT_EQ(check(path, "[1,"), kNotJson);
  EXPECT_EQ(check(path, padded(manifest, 16385)), kTooLarge);
  EXPECT_EQ(check(path, std::nullopt), "Update server answered 404 Not Found.");
  ctx_.target = "linux-x64";
  EXPECT_EQ(check(path, manifest.dump()), kUnsupportedPlatform);
  EXPECT_EQ(server_.requests(7).size(), 7u);  // the unsupported target contacted nothing
}

TEST_F(LoopbackCheck, AFeedThatGivesTwoLengthsIsAFailedDownload) {
  Json feed = script_feed();
  feed["url"] = "https://127.0.0.1:" + std::to_string(server_.port(1)) + "/p.zip";
  ctx_.update_host = "127.0.0.1:" + std::to_string(server_.port(1));
  // The feed itself is valid: what is refused is the answer that frames it two ways.
  EXPECT_EQ(check(kFeedPath, feed.dump()), kUnclearLength);
  ctx_.target = "windows-x64";
  EXPECT_EQ(check("/downloads/varnlo-native/windows-x64/latest.json", "{}"), kUnclearLength);
}

}  // namespace
}  // namespace varn
