// Linked with the program's own main (src/app/main.cc) in place of its entry, which the linker
// then never takes from the app library: a normal start whose window construction fails while a
// diagnostics post is under way. The reporter, which the construction makes among its first
// steps, is handed one event at once, and its post enters a transport that never returns. The
// update service's maker, which the construction calls later, waits until that post has begun
// and then fails: with an OsError for "os-error" (the setup box, replaced here by one that shows
// nothing, then status 1) and with a ValueError for "other-error" (main's report on standard
// error, then status 1). It writes a line to standard error if the exit-time destructors run, so
// a test sees which way the process ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/entry.h"
#include "app/startup.h"
#include "core/error.h"
#include "health/reporter.h"
#include "ui/window/health_wiring.h"

namespace varn::app {

int run_entry(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "os-error" && mode != "other-error") {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "program") << " os-error|other-error\n";
    return 2;
  }
  std::atexit([] { std::fputs("The exit-time destructors ran.\n", stderr); });
  auto post_began = std::make_shared<std::promise<void>>();
  StartupEnv env = StartupEnv::program({});
  env.message_box = [](const tk::MessageBox&) {};
  env.services = [program = env.services, post_began, os_error = mode == "os-error"] {
    ui::AppServices services = program();
    services.make_diagnostics = [post_began](const std::string& installation_id) {
      Transport stalled = [post_began](std::string_view, const Json&) {
        post_began->set_value();  // the only post: it never returns, so it is never tried again
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
      };
      auto reporter = std::make_unique<DiagnosticReporter>(installation_id, std::move(stalled),
                                                           ReporterOptions{.version = "1.19.22"});
      reporter->submit_for(Json{{"event", "start"}});
      return std::make_unique<ui::ReporterPort>(std::move(reporter));
    };
    services.make_update_service = [began = post_began->get_future().share(),
                                    os_error]() -> std::shared_ptr<ui::UpdateService> {
      // The sender takes the event within its 0.25 s poll; far longer means it never will.
      if (began.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::cerr << "The diagnostics post did not begin.\n";
      }
      if (os_error) throw OsError("The program folder cannot be written.");
      throw ValueError("The update service could not be made.");
    };
    return services;
  };
  return run_normal_start(env);
}

}  // namespace varn::app
