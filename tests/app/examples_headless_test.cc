// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/console.h"
#include "app/entry.h"
#include "app/render_folder.h"
#include "app/startup.h"
#include "app/switches.h"
#include "health/hooks.h"
#include "ui/tk/interp.h"
#include "varnlo/build_info.h"

namespace varn::app {
namespace {
// clang-format off

[[maybe_unused]] void console_example() {
  // example: app/console.h
  // The first statement of main, before anything is printed:
  varn::app::attach_parent_console();
  // end example
}

[[maybe_unused]] int entry_example(int argc, char** argv) {
  // example: app/entry.h
  int status = run_entry(argc, argv);   // or 1 after an error's report
  return end_process(status);           // returns `status`, or leaves with _Exit(status)
  // end example
}

[[maybe_unused]] void render_folder_example(const std::function<void(const std::filesystem::path&)>& write_settings) {
  // example: app/render_folder.h
  RenderFolder folder(std::filesystem::temp_directory_path());
  write_settings(folder.path() / "Varnlo Settings.json");
  folder.remove();   // OsError when the folder cannot be removed; the destructor tries again
  // end example
}

[[maybe_unused]] int startup_example(int argc, char** argv) {
  // example: app/startup.h
  StartupEnv env = StartupEnv::program({argv + 1, argv + argc});   // this program's own
  return run_startup(argc, argv, env);               // the exit status
  // end example
}

[[maybe_unused]] void startup_test_example(StartupEnv& env,
                                           const std::shared_ptr<ui::UpdateService>& service,
                                           std::vector<tk::MessageBox>& shown) {
  // example: app/startup.h
  env.services = [service] {   // in a test
    ui::AppServices s = ui::AppServices::defaults();
    s.make_update_service = [service] { return service; };
    return s;
  };
  env.message_box = [&](const tk::MessageBox& box) { shown.push_back(box); };
  // end example
}

[[maybe_unused]] int switches_example(int argc, char** argv) {
  // example: app/switches.h
  if (choose_branch(argc, argv) == StartBranch::kCheck) {
    std::fputs(check_line(build::VERSION, build::TARGET).c_str(), stdout);
    return 0;
  }
  // end example
  return 1;
}

// The health layer's error hooks, shown over the Tk callback-error chain: only a program that
// links both layers (the window's and this one) can compile it.
[[maybe_unused]] void hooks_example(const std::function<void(const ThreadFailure&)>& report,
                                    tk::Interp& tk,
                                    UiFailure (*to_ui_failure)(const tk::CallbackFailure&),
                                    tk::CallbackFailure (*to_chain_failure)(const UiFailure&)) {
  // example: health/hooks.h
  replace_thread_error_handler(std::make_shared<const ThreadErrorHandler>(
      [&](const ThreadFailure& failure) { report(failure); }));
  UiErrorSlot slot = ui_error_chain_slot<tk::CallbackFailure>(
      [&](auto handler) { return tk.replace_error_handler(std::move(handler)); },
      to_ui_failure, to_chain_failure);   // the window's two plain conversions
  // end example
}

// clang-format on
}  // namespace
}  // namespace varn::app
