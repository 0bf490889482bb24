// The default transport against Debian's nginx on the loopback address, with certificates of a
// CA made for this run (and one site whose certificate another CA signed).
#include "health/diagnostics_post.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "health/process_info.h"
#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/test_ca.h"
#include "update/fetch.h"

namespace varn {
namespace {

using testing::NginxServer;

class DiagnosticsPostTest : public ::testing::Test {
 protected:
  DiagnosticsPostTest()
      : ca_(dir_.path(), "main"),
        other_ca_(dir_.path(), "other"),
        server_(dir_.path() / "nginx",
                {{ca_.issue("site", {"localhost", "127.0.0.1"}),
                  // Only a POST is accepted where a post is delivered.
                  "location = /v1/diagnostics {\n"
                  "  if ($request_method != POST) { return 405; }\n"
                  "  return 204;\n"
                  "}\n"
                  "location = /unauthorized/diagnostics { return 401; }\n"
                  "location = /forbidden/diagnostics { return 403; }\n"
                  "location = /gone/diagnostics { return 404; }\n"
                  "location = /slow/diagnostics { return 408; }\n"
                  "location = /busy/diagnostics { return 429; }\n"
                  "location = /down/diagnostics { return 503; }\n"
                  "location = /moved/diagnostics { return 302 /v1/diagnostics; }\n"
                  "location = /kept/diagnostics { return 307 /v1/diagnostics; }\n"
                  // A second Content-Length beside the one of the answer's own body.
                  "location = /framed/diagnostics {\n"
                  "  add_header Content-Length 7;\n"
                  "  return 200 \"ok\";\n"
                  "}\n"},
                 {other_ca_.issue("foreign", {"localhost", "127.0.0.1"}), "return 204;"}}) {}

  Transport transport(const std::string& base, std::size_t site = 0) {
    return diagnostics_transport({.url = server_.url(site, base),
                                  .ca_file = ca_.cert_file(),
                                  .version = "1.19.22",
                                  .connect_and_read_timeout = std::chrono::seconds(5),
                                  .total_timeout = std::chrono::seconds(10)});
  }

  const Json body_ = DiagnosticReporter::envelope("00112233445566778899aabbccddeeff", "1.19.22",
                                                  Json{{"event", "stop"}, {"code", "user_stop"}});
  testing::TempDir dir_;
  testing::TestCa ca_;
  testing::TestCa other_ca_;
  NginxServer server_;
};

enum class Outcome { kDelivered, kPermission, kValue, kRetryable };

Outcome outcome_of(const Transport& post, const Json& body) {
  try {
    post("diagnostics", body);
    return Outcome::kDelivered;
  } catch (const PermissionError&) {
    return Outcome::kPermission;
  } catch (const ValueError&) {
    return Outcome::kValue;
  } catch (const OsError&) {
    return Outcome::kRetryable;
  }
}

TEST_F(DiagnosticsPostTest, EachAnswerMeansWhatTheReporterReadsFromIt) {
  const struct {
    const char* base;
    Outcome outcome;
    int status;  // as the access log shows it
  } cases[] = {
      {"/v1", Outcome::kDelivered, 204},
      {"/v1/", Outcome::kDelivered, 204},
      {"/unauthorized", Outcome::kPermission, 401},
      {"/forbidden", Outcome::kPermission, 403},
      {"/gone", Outcome::kValue, 404},
      {"/slow", Outcome::kRetryable, 408},
      {"/busy", Outcome::kRetryable, 429},
      {"/down", Outcome::kRetryable, 503},
      {"/moved", Outcome::kValue, 302},
      {"/kept", Outcome::kValue, 307},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome_of(transport(c.base), body_), c.outcome) << c.base;
  }
  // Exactly one request per post, each a POST to its own address; no redirect was followed.
  const std::vector<testing::LoggedRequest> log = server_.requests(std::size(cases));
  ASSERT_EQ(log.size(), std::size(cases));
  for (std::size_t i = 0; i < log.size(); ++i) {
    std::string base = cases[i].base;
    if (base.ends_with('/')) base.pop_back();
    EXPECT_EQ(log[i].uri, base + "/diagnostics");
    EXPECT_EQ(log[i].status, cases[i].status) << log[i].uri;
    EXPECT_EQ(log[i].user_agent, "Varnlo/1.19.22");
  }
}

TEST_F(DiagnosticsPostTest, AnAnswerThatGivesTwoLengthsIsAFailedPostToTryAgain) {
  try {
    transport("/framed")("diagnostics", body_);
    FAIL();
  } catch (const ValueError& e) {
    FAIL() << e.what();
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), kUnclearLength);
  }
  EXPECT_EQ(server_.requests(1).at(0).status, 200);
}

TEST_F(DiagnosticsPostTest, AServerOfAnotherCaIsRefusedAndNothingIsPosted) {
  EXPECT_EQ(outcome_of(transport("/v1", 1), body_), Outcome::kRetryable);
  EXPECT_EQ(outcome_of(diagnostics_transport({}), body_), Outcome::kValue) << "no endpoint";
  DiagnosticsEndpoint plain;
  plain.url = "http://127.0.0.1:" + std::to_string(server_.port(0)) + "/v1";
  plain.ca_file = ca_.cert_file();
  EXPECT_EQ(outcome_of(diagnostics_transport(plain), body_), Outcome::kValue) << "plain HTTP";
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DiagnosticsPostTest, TheReporterPostsThroughItAndRetriesAnUnavailableService) {
  const std::int64_t before = live_program_threads();
  {
    DiagnosticReporter down("00112233445566778899aabbccddeeff", transport("/down"),
                            {.version = "1.19.22", .poll_seconds = 0.01, .retry_seconds = 0.05});
    DiagnosticReporter up("00112233445566778899aabbccddeeff", transport("/v1"),
                          {.version = "1.19.22", .poll_seconds = 0.01});
    down.submit_for(Json{{"event", "stop"}});
    up.submit_for(Json{{"event", "start"}});
    up.submit_for(Json{{"event", "stop"}});
    const std::vector<testing::LoggedRequest> log = server_.requests(5);
    int downs = 0, ups = 0;
    for (const auto& r : log) (r.uri == "/down/diagnostics" ? downs : ups) += 1;
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 2);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (live_program_threads() > before && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(server_.requests().size(), 5u) << "exactly the posts made";
}

}  // namespace
}  // namespace varn
