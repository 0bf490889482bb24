// The pinned fetch against a real HTTPS server on the loopback address: nginx with certificates
// of a CA made for this run, two sites on two ports (and a third whose certificate comes from
// another CA), reached as "127.0.0.1" and as "localhost", which are two hosts.
#include "update/fetch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/test_ca.h"

namespace varn {
namespace {

using testing::NginxServer;
using testing::PlainListener;

constexpr std::size_t kMax = 1000;

std::string redirect_chain(const std::string& prefix, int targets) {
  // /<prefix>/ redirects to /<prefix>/a, then /<prefix>/aa, ...; the one with `targets` letters
  // answers.
  return "location ~ ^/" + prefix + "/(a*)$ { return 302 /" + prefix + "/$1a; }\n" +
         "location = /" + prefix + "/" + std::string(targets, 'a') + " { return 200 \"done\"; }\n";
}

class FetchTest : public ::testing::Test {
 protected:
  FetchTest()
      : ca_(dir_.path(), "main"),
        other_ca_(dir_.path(), "other"),
        server_(dir_.path() / "nginx",
                {{ca_.issue("site0", {"localhost", "127.0.0.1"}), site0()},
                 {ca_.issue("site1", {"localhost", "127.0.0.1"}), ""},
                 {other_ca_.issue("foreign", {"localhost", "127.0.0.1"}), ""}}) {
    testing::write_file(server_.root() / "target", "target body");
    testing::write_file(server_.root() / "trickle", std::string(65536, 't'));
    testing::write_file(server_.root() / "slow", std::string(6144, 's'));
    ctx_.version = "1.19.22";
    ctx_.ca_file = ca_.cert_file();
  }

  std::string site0() const {
    const std::string listener = std::to_string(listener_.port());
    return "location = /same { return 302 /target; }\n"
           "location = /same-absolute { return 301 https://127.0.0.1:${PORT0}/target; }\n"
           "location = /see-other { return 303 /target; }\n"
           "location = /temporary { return 307 /same; }\n"
           "location = /cross-host { return 302 https://localhost:${PORT0}/target; }\n"
           "location = /cross-port { return 302 https://127.0.0.1:${PORT1}/target; }\n"
           "location = /plain { return 302 http://127.0.0.1:${PORT0}/target; }\n"
           "location = /to-listener { return 302 https://127.0.0.1:" +
           listener +
           "/target; }\n"
           "location = /plain-listener { return 302 http://127.0.0.1:" +
           listener +
           "/x; }\n"
           "location = /credentials { return 302 https://user@127.0.0.1:${PORT0}/target; }\n"
           "location = /fragment { return 302 /target#part; }\n"
           "location = /permanent { return 308 /target; }\n"
           "location = /no-location { return 302; }\n"
           "location = /loop/a { return 302 /loop/b; }\n"
           "location = /loop/b { return 302 /loop/a; }\n" +
           redirect_chain("ten", 10) + redirect_chain("eleven", 11) +
           // Chunked bodies beside a Content-Length header that lies either way.
           "location = /maximum { add_header Content-Length 999999; echo_duplicate " +
           std::to_string(kMax) + " x; }\n" +
           "location = /over { add_header Content-Length 1; echo_duplicate " +
           std::to_string(kMax + 1) + " x; }\n" +
           "location = /stall-body { echo start; echo_flush; echo_sleep 30; echo end; }\n"
           "location = /stall-head { echo_sleep 30; echo late; }\n" +
           // The file's own Content-Length (11) and a second one.
           lengths("/lengths-short", "2") + lengths("/lengths-long", "999") +
           lengths("/lengths-listed", "\"11, 2\"") + lengths("/lengths-same", "11") +
           lengths("/lengths-same-listed", "\"011, 11\"") + lengths("/lengths-text", "11x") +
           // The head at once, then 100 or 2048 bytes a second.
           "location = /trickle { limit_rate_after 500; limit_rate 100; }\n"
           "location = /slow { limit_rate_after 500; limit_rate 2048; }\n";
  }

  static std::string lengths(const std::string& path, const std::string& second) {
    return "location = " + path + " { try_files /target =404; add_header Content-Length " + second +
           "; }\n";
  }

  testing::TempDir dir_;
  PlainListener listener_;
  testing::RefusingPort refusing_;
  testing::TestCa ca_;
  testing::TestCa other_ca_;
  NginxServer server_;
  UpdateContext ctx_;
};

// Runs a fetch and gives its result or the text of what it threw.
std::string outcome(const UpdateContext& ctx, const std::string& url, std::size_t maximum = kMax) {
  try {
    return "body: " + fetch(ctx, url, maximum);
  } catch (const HttpError& e) {
    return std::string("http error: ") + e.what();
  } catch (const ValueError& e) {
    return std::string("value error: ") + e.what();
  } catch (const OsError& e) {
    return std::string("os error: ") + e.what();
  }
}

TEST_F(FetchTest, FailureTable) {
  struct Row {
    std::string url;
    std::string expected;
  };
  const std::string https_rule =
      "value error: Updates require an HTTPS URL without credentials or fragments.";
  const std::string cross = "value error: Cross-origin update redirect rejected.";
  const std::string unclear =
      "os error: Update download failed: the response does not give one clear length.";
  const Row rows[] = {
      {server_.url(0, "/target"), "body: target body"},
      {server_.url(0, "/target", "localhost"), "body: target body"},
      {server_.url(0, "/same"), "body: target body"},
      {server_.url(0, "/same-absolute"), "body: target body"},
      {server_.url(0, "/see-other"), "body: target body"},
      {server_.url(0, "/temporary"), "body: target body"},
      {server_.url(0, "/cross-host"), cross},
      {server_.url(0, "/cross-port"), cross},
      {server_.url(0, "/plain"), https_rule},
      {server_.url(0, "/credentials"), https_rule},
      {server_.url(0, "/fragment"), https_rule},
      {server_.url(0, "/permanent"), "http error: Update server answered 308 Permanent Redirect."},
      {server_.url(0, "/no-location"), "http error: Update server answered 302 Moved Temporarily."},
      {server_.url(0, "/missing"), "http error: Update server answered 404 Not Found."},
      {server_.url(0, "/ten/"), "body: done"},
      {server_.url(0, "/eleven/"),
       "http error: Update server redirected too often (302 Moved Temporarily)."},
      {server_.url(0, "/loop/a"),
       "http error: Update server redirected too often (302 Moved Temporarily)."},
      {server_.url(0, "/maximum"), "body: " + std::string(kMax, 'x')},
      {server_.url(0, "/over"), "value error: Update download exceeds its size limit."},
      {server_.url(0, "/lengths-short"), unclear},
      {server_.url(0, "/lengths-long"), unclear},
      {server_.url(0, "/lengths-listed"), unclear},
      {server_.url(0, "/lengths-text"), unclear},
      {server_.url(0, "/lengths-same"), "body: target body"},
      {server_.url(0, "/lengths-same-listed"), "body: target body"},
      {server_.url(2, "/target"), "os error: Cannot verify the update server’s certificate."},
      {"http://127.0.0.1:" + std::to_string(server_.port(0)) + "/target", https_rule},
      {"https://127.0.0.1:" + std::to_string(refusing_.port()) + "/",
       "os error: Cannot connect to the update server."},
  };
  for (const Row& row : rows) EXPECT_EQ(outcome(ctx_, row.url), row.expected) << row.url;
}

TEST_F(FetchTest, AStalledReadEndsWithTheTimeOut) {
  ctx_.read_timeout = std::chrono::milliseconds(1000);
  for (const char* path : {"/stall-body", "/stall-head"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(outcome(ctx_, server_.url(0, path)),
              "os error: The update server did not answer in time.")
        << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << path;
  }
}

TEST_F(FetchTest, ATransferUnderTheFloorEndsWithTheTimeOutAfterItsWindow) {
  ctx_.floor_bytes = 1024;
  ctx_.floor_window = std::chrono::seconds(3);
  // Bytes arrive every second, well within the read time-out; only the floor ends it.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(outcome(ctx_, server_.url(0, "/trickle"), 1 << 20),
            "os error: The update server did not answer in time.");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, ctx_.floor_window);
  EXPECT_LT(took, std::chrono::seconds(10));
  // A slow transfer that keeps above the floor finishes whole.
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(outcome(ctx_, server_.url(0, "/slow"), 1 << 20), "body: " + std::string(6144, 's'));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "not slowed";
}

TEST_F(FetchTest, EveryHopCarriesTheProgramsTwoHeaders) {
  ASSERT_EQ(fetch(ctx_, server_.url(0, "/temporary"), kMax), "target body");
  const auto requests = server_.requests(3);
  ASSERT_EQ(requests.size(), 3u);
  const char* uris[] = {"/temporary", "/same", "/target"};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].uri, uris[i]);
    EXPECT_EQ(requests[i].user_agent, "Varnlo/1.19.22");
    EXPECT_EQ(requests[i].cache_control, "no-cache");
    EXPECT_EQ(requests[i].accept, "");  // libcurl's default header is not sent
    EXPECT_EQ(requests[i].host, "127.0.0.1:" + std::to_string(server_.port(0)));
  }
}

TEST_F(FetchTest, ARefusedAddressOpensNoConnection) {
  const std::string listener = "127.0.0.1:" + std::to_string(listener_.port());
  EXPECT_EQ(outcome(ctx_, "http://" + listener + "/"),
            "value error: Updates require an HTTPS URL without credentials or fragments.");
  EXPECT_EQ(outcome(ctx_, "https://user@" + listener + "/"),
            "value error: Updates require an HTTPS URL without credentials or fragments.");
  EXPECT_EQ(outcome(ctx_, server_.url(0, "/to-listener")),
            "value error: Cross-origin update redirect rejected.");
  EXPECT_EQ(outcome(ctx_, server_.url(0, "/plain-listener")),
            "value error: Updates require an HTTPS URL without credentials or fragments.");
  EXPECT_EQ(listener_.connections(), 0);
  // The listener does see a fetch that is allowed to reach it (it never answers).
  ctx_.read_timeout = std::chrono::milliseconds(300);
  EXPECT_EQ(outcome(ctx_, "https://" + listener + "/"),
            "os error: The update server did not answer in time.");
  EXPECT_EQ(listener_.connections(), 1);
}

TEST(FinalOrigin, TheResponseMustComeFromTheRequestedOrigin) {
  const Origin requested{"127.0.0.1", 8443};
  EXPECT_NO_THROW(check_final_origin(requested, "https://127.0.0.1:8443/x", 8443));
  for (const auto& [url, port] :
       std::initializer_list<std::pair<const char*, long>>{{"https://localhost:8443/x", 8443},
                                                           {"https://127.0.0.1:9443/x", 9443},
                                                           {"https://127.0.0.1:8443/x", 9443},
                                                           {"http://127.0.0.1:8443/x", 8443},
                                                           {"", 8443}}) {
    try {
      check_final_origin(requested, url, port);
      ADD_FAILURE() << url;
    } catch (const ValueError& e) {
      EXPECT_STREQ(e.what(), "Update origin changed.") << url;
    }
  }
}

TEST(Fetch, WithoutACertificateFileNothingIsContacted) {
  PlainListener listener;
  UpdateContext ctx;
  ctx.version = "1.19.22";
  EXPECT_EQ(outcome(ctx, "https://127.0.0.1:" + std::to_string(listener.port()) + "/"),
            "os error: Cannot read the certificate file for update connections.");
  EXPECT_EQ(listener.connections(), 0);
}

}  // namespace
}  // namespace varn
