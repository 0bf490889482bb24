// The built program as a whole process on the virtual display: the render check and the real
// window, closed the way a window manager closes it, also while a diagnostics post is stalled on
// a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/switches.h"
#include "support/app/program_process.h"
#include "support/temp_dir.h"
#include "support/ui/tk/screenshot.h"
#include "support/update/nginx_server.h"
#include "support/update/test_ca.h"

namespace varn::test {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    names.push_back(e.path().lexically_relative(folder).string());
  }
  return names;
}

TEST(Program, RenderCheckPassesUnseenAndLeavesNothingBehind) {
  // Its temporary location, its home and its working folder start empty and must end so.
  TempDir tmp;
  TempDir home;
  TempDir work;
  XWatch x;
  ProgramProcess program({"--render-check"},
                         {{"TMPDIR", tmp.path().string()},
                          {"HOME", home.path().string()},
                          {"XDG_CONFIG_HOME", ""},
                          {"XDG_CACHE_HOME", ""},
                          {"XDG_DATA_HOME", ""}},
                         work.path());
  EXPECT_EQ(program.wait(), 0) << program.errors();
  EXPECT_EQ(program.output(), std::string(app::kRenderPassLine) + "\n");
  EXPECT_EQ(program.errors(), "");
  EXPECT_EQ(x.mapped_since_start(), 0);
  EXPECT_EQ(names_in(tmp.path()), std::vector<std::string>{});
  EXPECT_EQ(names_in(home.path()), std::vector<std::string>{});
  EXPECT_EQ(names_in(work.path()), std::vector<std::string>{});
}

TEST(Program, TheWindowOpensAndTheWindowManagersCloseEndsItWithStatusZero) {
  XWatch x;
  TempDir home;
  // Its settings lie beside the program: a linked copy keeps them out of the build folder.
  LinkedProgram linked;
  ProgramProcess program({}, {{"HOME", home.path().string()}}, {}, linked.program());
  const std::optional<unsigned long> window = x.wait_for_mapped("Varnlo", 30.0);
  ASSERT_TRUE(window.has_value()) << "no window was mapped";
  // Let the first frame be drawn before it is captured for the reviewer.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  write_png(x.capture(*window), "app_started_window");
  x.send_delete_window(*window);
  EXPECT_EQ(program.wait(), 0) << program.errors();
  EXPECT_EQ(program.output(), "");
}

// The window's close while the sender is inside a post that the server does not answer for ten
// minutes (and whose own waits, in this test build, last five and ten): the process leaves at
// once, with status 0, and without running the exit-time destructors (the transfer and TLS
// libraries' among them) under the sender.
TEST(Program, TheCloseEndsAtOnceWhileADiagnosticsPostStalls) {
  TempDir dir;
  TempDir home;
  varn::testing::TestCa ca(dir.path(), "main");
  // nginx keeps each request body it reads as a file in `bodies`: the sign that the post has
  // reached the server and now waits for its answer.
  const fs::path bodies = dir.path() / "bodies";
  varn::testing::NginxServer server(
      dir.path() / "nginx",
      {{ca.issue("site", {"localhost", "127.0.0.1"}),
        "location = /stalled/diagnostics { client_body_temp_path " + bodies.string() +
            "; client_body_in_file_only on; echo_read_request_body; echo_sleep 600; echo late; "
            "}\n"}});
  XWatch x;
  LinkedProgram linked(VARNLO_DIAGNOSTICS_URL_PROGRAM);
  ProgramProcess program({server.url(0, "/stalled"), ca.cert_file().string()},
                         {{"HOME", home.path().string()}}, {}, linked.program());
  const std::optional<unsigned long> window = x.wait_for_mapped("Varnlo", 30.0);
  ASSERT_TRUE(window.has_value()) << "no window was mapped";
  // The event was queued when the window was built; the close comes once its post has reached
  // the stalled route.
  const auto received = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(bodies, ec)) {
      if (e.is_regular_file(ec) && e.file_size(ec) > 0) return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!received() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(received()) << "the post never reached the server";
  x.send_delete_window(*window);
  // A minute is far beyond a close on a loaded machine and far short of the post's waits.
  EXPECT_EQ(program.wait_for(60), 0) << program.errors();
  EXPECT_EQ(program.errors(), "");
}

// A normal start whose window construction fails while a diagnostics post that its first steps
// began is still under way (a test build: the post never returns). An OS error ends after the
// setup box (replaced by one that shows nothing) and any other error after main's report, both
// with status 1, and either way the process leaves at once through the exit rule, without
// running the exit-time destructors under the post.
TEST(Program, AStartWhoseWindowFailsWhileAPostIsUnderWayLeavesAtOnceWithStatusOne) {
  struct Case {
    const char* mode;
    const char* errors;
  };
  const Case cases[] = {
      {"os-error", ""},
      {"other-error", "The update service could not be made.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir home;
    LinkedProgram linked(VARNLO_FAILING_START_PROGRAM);
    ProgramProcess program({c.mode}, {{"HOME", home.path().string()}}, {}, linked.program());
    // Far beyond a start and its end on a loaded machine; an end that waited for the post
    // would never come.
    EXPECT_EQ(program.wait_for(120), 1) << program.errors();
    EXPECT_EQ(program.errors(), c.errors);
    EXPECT_EQ(program.output(), "");
  }
}

}  // namespace
}  // namespace varn::test
