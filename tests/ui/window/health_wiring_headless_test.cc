// The window's reporter without a display: a reporter of a build that names no diagnostics
// endpoint.
#include "ui/window/health_wiring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "health/diagnostics_post.h"

namespace varn::ui {
namespace {

TEST(ProgramReporter, WithoutAnEndpointEveryPostEndsAtOnceAndNothingPilesUp) {
  // What the default build makes: posts to no endpoint. Each is refused without a retry (a retry
  // would wait 10 s), so the queue empties within a few sender polls and nothing is dropped.
  ReporterPort reporter(std::make_unique<DiagnosticReporter>(
      "0123456789abcdef0123456789abcdef",
      diagnostics_transport({.url = "", .ca_file = {}, .version = "1.19.22"}),
      ReporterOptions{.version = "1.19.22"}));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(reporter.submit_for(Json{{"event", "stop"}}));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (reporter.queue_stats().depth != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(reporter.queue_stats().depth, 0);
  EXPECT_EQ(reporter.queue_stats().dropped, 0);
  reporter.close();
  EXPECT_FALSE(reporter.submit_for(Json{{"event", "stop"}}));  // closed: refused, not counted
  EXPECT_EQ(reporter.queue_stats().dropped, 0);
}

}  // namespace
}  // namespace varn::ui
