// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/json.h"
#include "health/diagnostic_code.h"
#include "health/diagnostics_post.h"
#include "health/event_flag.h"
#include "health/ids.h"
#include "health/metrics.h"
#include "health/monitor.h"
#include "health/process_info.h"
#include "health/published.h"
#include "health/record.h"
#include "health/reporter.h"
#include "health/stack.h"
#include "platform/sim/world.h"
#include "varnlo/build_info.h"

namespace varn {
namespace {
// clang-format off

[[maybe_unused]] void diagnostic_code_example(const std::exception& error) {
  // example: health/diagnostic_code.h
  diagnostic_code("Relisting stopped by user.");   // "user_stop"
  diagnostic_code("");                             // "none"
  diagnostic_code("Something new");                // "other"
  diagnostic_code(error);                          // the code of error.what()
  // end example
}

[[maybe_unused]] void diagnostics_post_example(const std::string& id,
                                               const std::filesystem::path& ca,
                                               const std::string& version) {
  // example: health/diagnostics_post.h
  DiagnosticReporter reporter(id, diagnostics_transport({.url = build::DIAGNOSTICS_URL,
                                                         .ca_file = ca, .version = version}),
                              {.version = version});
  // POST https://diag.example.net/v1/diagnostics  {"installation":...,"events":[...]}
  // end example
}

[[maybe_unused]] void event_flag_example(const std::function<void()>& step) {
  // example: health/event_flag.h
  EventFlag closed;
  while (!closed.wait_for(1.0)) step();   // another thread: closed.set();
  // end example
}

[[maybe_unused]] void ids_example() {
  // example: health/ids.h
  std::string id = random_uuid_hex();     // "3f2a...": 32 lowercase hex digits, UUID version 4
  // end example
}

[[maybe_unused]] void metrics_example() {
  // example: health/metrics.h
  Json m = resources();        // the eleven METRICS keys in order; -1 where not measured
  process_alive(Json(4242));   // false only for a pid known to name no running process
  // end example
  // example: health/metrics.h
  sim::World world;            // tests: their own bindings, with the world's fault switches
  WindowsApis apis(world.loader());
  world.fail("GetProcessMemoryInfo", {.result = 0});
  Json sample = resources(apis);   // sample["rss_bytes"] == -1
  // end example
}

[[maybe_unused]] void monitor_example(const std::filesystem::path& settings_folder,
                                      const HealthSink& submit_for,
                                      const QueueStatsSource& reporter_stats,
                                      const Json& run_event, const std::string& installation_id,
                                      const UiErrorSlot& window_slot,
                                      const std::function<void()>& on_ui_error) {
  // example: health/monitor.h
  HealthMonitor monitor(settings_folder / "Varnlo Health", submit_for,
                        {.queue_stats = reporter_stats});   // on the UI thread
  monitor.pulse();                                 // UI timer, every 200 ms
  monitor.bind(run_event, installation_id);        // every run event the window builds
  monitor.emit("resource");                        // false while unbound or when refused
  monitor.persist();                               // rewrite this start's health file
  monitor.replay();                                // report earlier unclean starts
  monitor.install_hooks(window_slot, on_ui_error); // unhandled errors reach exception()
  monitor.start();                                 // the watchdog thread: tick() every second
  monitor.close();                                 // final health file, hooks put back
  // end example
}

[[maybe_unused]] void process_info_example() {
  // example: health/process_info.h
  ProgramThread install = start_program_thread(AtExit::kJoin, [] { /* writes files */ });
  start_program_thread(AtExit::kAbandon, [] { /* only talks to the network */ });
  live_program_threads();  // 1 (the main thread) + the started threads still running
  install.join();
  // end example
  // example: health/process_info.h
  {
    SuppressedThreadStarts quiet;                // the hidden render check: no thread may run
    start_program_thread(AtExit::kJoin, [] {});  // starts nothing; the handle reads as ended
  }                                              // thread starts work again
  // end example
  // example: health/process_info.h
  // After the main loop, once the owners of joined threads have told them to stop (the
  // streams are flushed before the _Exit):
  if (end_program_threads() == ThreadsAtExit::kAbandonedRunning) std::_Exit(0);
  // end example
}

[[maybe_unused]] void published_example(const Json& frame) {
  // example: health/published.h
  Published<Json> stack{Json::array()};
  stack.store(Json::array({frame}));            // a new list, never an edit of the old one
  std::shared_ptr<const Json> seen = stack.load();
  // end example
}

[[maybe_unused]] void record_example(const Json& record) {
  // example: health/record.h
  // `record`: 21 keys (METRICS, NUMBERS, instance, failure, stack, prior_session)
  const Json& same = validate_health(record);  // &same == &record, or ValueError
  std::string_view module = module_of_source("/build/src/session/click_session.cc");
  // module == "varn_clicker"
  // end example
  static_cast<void>(same);
  static_cast<void>(module);
}

[[maybe_unused]] void reporter_example(const std::string& installation_id,
                                       const Transport& transport, const Json& event) {
  // example: health/reporter.h
  DiagnosticReporter reporter(installation_id, transport, {.version = build::VERSION});
  reporter.submit_for(event);   // true: queued; false: closed, or full (dropped + 1)
  QueueStats stats = reporter.queue_stats();   // {depth, dropped}: the monitor's snapshots
  reporter.close();             // queue emptied, sender ends; again: nothing more
  // end example
  static_cast<void>(stats);
}

[[maybe_unused]] void stack_example(const std::function<void()>& relist_once) {
  // example: health/stack.h
  // In a function of our own (RelistLoop::step, say):
  StackMark mark;                 // this function, this line, until the scope ends
  relist_once();
  mark.at();                      // now at this line
  // end example
  // example: health/stack.h
  std::shared_ptr<ThreadStack> ui = this_thread_stack();   // on the UI thread
  Json where = stack_locations(ui->frames());   // any thread: the UI thread's innermost 8
  // end example
}

// clang-format on
}  // namespace
}  // namespace varn
