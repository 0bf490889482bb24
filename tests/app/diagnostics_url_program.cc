// Linked with the program's own main (src/app/main.cc) in place of its entry, which the linker
// then never takes from the app library: the normal start with its diagnostics posted to the
// address given as the first argument, trusting only the CA certificate file given as the
// second, and one run event queued as soon as the window is built. The whole-process tests close
// it while that post is under way. It writes a line to standard error if the exit-time
// destructors run, so a test sees which way the process ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/entry.h"
#include "app/startup.h"
#include "health/diagnostics_post.h"
#include "health/reporter.h"
#include "ui/window/health_wiring.h"
#include "ui/window/varn_app.h"

namespace varn::app {

int run_entry(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "program") << " DIAGNOSTICS_URL CA_FILE\n";
    return 2;
  }
  std::atexit([] { std::fputs("The exit-time destructors ran.\n", stderr); });
  StartupEnv env = StartupEnv::program({});
  const std::string url = argv[1];
  const std::filesystem::path ca_file = argv[2];
  env.services = [program = env.services, url, ca_file] {
    ui::AppServices services = program();
    services.make_diagnostics = [url, ca_file](const std::string& installation_id) {
      // Its waits are far longer than the program's own (10 s and 30 s), so that a close which
      // waited for the post could never pass for one that did not.
      Transport post = diagnostics_transport({.url = url,
                                              .ca_file = ca_file,
                                              .version = "1.19.22",
                                              .connect_and_read_timeout = std::chrono::minutes(5),
                                              .total_timeout = std::chrono::minutes(10)});
      return std::make_unique<ui::ReporterPort>(std::make_unique<DiagnosticReporter>(
          installation_id, std::move(post), ReporterOptions{.version = "1.19.22"}));
    };
    return services;
  };
  env.on_window_built = [](ui::VarnApp& window) {
    window.core.diagnostics->submit_for(Json{{"event", "start"}});
  };
  return run_normal_start(env);
}

}  // namespace varn::app
