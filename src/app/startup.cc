#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "app/entry.h"
#include "app/render_folder.h"
#include "app/switches.h"
#include "core/error.h"
#include "desktop/null_desktop.h"
#include "health/process_info.h"
#include "platform/win32/bindings.h"
#include "ui/tk/interp.h"
#include "ui/window/varn_app.h"
#include "update/data_root.h"
#include "update/hand_off.h"
#include "update/update_context.h"
#include "varnlo/build_info.h"

namespace varn::app {

namespace {

std::ostream& out_of(const StartupEnv& env) { return env.out != nullptr ? *env.out : std::cout; }
std::ostream& err_of(const StartupEnv& env) { return env.err != nullptr ? *env.err : std::cerr; }

ui::AppServices services_of(const StartupEnv& env) {
  return env.services ? env.services() : ui::AppServices::defaults();
}

// The render check's refusal of a window whose click session runs after construction.
class ActiveSessionError : public Error {
 public:
  ActiveSessionError()
      : Error(
            "The hidden render check failed: the click session was active after the window was "
            "built.") {}
};

}  // namespace

StartupEnv StartupEnv::program(std::vector<std::string> args) {
  StartupEnv env;
  env.version = build::VERSION;
  env.native_target = build::TARGET;
  // One update context for the start: the certificate set-up records the CA file in it, and the
  // window's update service and reporter are made over it once that has run.
  auto update = std::make_shared<UpdateContext>(ui::build_update_context());
  env.hand_off = [update] { return start_installed_release(*update); };
  env.setup_certificates = [update] { varn::setup_certificates(*update); };
  env.make_dpi_aware = [] { win32::system_loader().load_user32()->SetProcessDPIAware(); };
  env.services = [update, args = std::move(args)] {
    // Diagnostics trust what update connections trust: the context's CA file, read when the
    // window makes its reporter, after the certificate set-up.
    ui::AppServices services = ui::AppServices::defaults(update);
    services.compiled_settings = [update, args]() -> std::optional<std::filesystem::path> {
      return varn::compiled_settings(*update, args);
    };
    return services;
  };
  return env;
}

int run_startup(int argc, const char* const* argv, StartupEnv& env) {
  switch (choose_branch(argc, argv)) {
    case StartBranch::kCheck:
      return run_import_check(env);
    case StartBranch::kRenderCheck:
      return run_render_check(env);
    case StartBranch::kNormal:
      break;
  }
  return run_normal_start(env);
}

int run_import_check(StartupEnv& env) {
  if (!env.native_target.empty() && env.setup_certificates) env.setup_certificates();
  out_of(env) << check_line(env.version, env.native_target) << std::flush;
  return 0;
}

int run_render_check(StartupEnv& env) {
  try {
    RenderFolder folder(env.temp_parent.empty() ? std::filesystem::temp_directory_path()
                                                : env.temp_parent);
    {
      tk::Interp tk;
      // Withdrawn before Tk handles a single event, so the root is never mapped.
      tk.call({"wm", "withdraw", "."});
      {
        // No thread runs from here until the window is closed: neither the diagnostics sender
        // nor the health monitor's watchdog.
        const SuppressedThreadStarts no_threads;
        NullDesktop desktop;
        ui::VarnApp window(tk, &desktop, folder.path() / "Varnlo Settings.json", services_of(env));
        // Lays every widget out; the main loop is never entered, so no timer fires.
        tk.update_idletasks();
        if (env.inspect_render_window) env.inspect_render_window(window);
        if (window.core.session->active) throw ActiveSessionError();
        // Saves the settings into the folder, stops the session, closes the monitor and the
        // reporter, cancels the timers and destroys the root.
        window.close();
      }
    }
    folder.remove();
  } catch (const std::exception& e) {
    err_of(env) << e.what() << std::endl;
    return 1;
  } catch (...) {
    err_of(env) << "The hidden render check failed on an error of an unknown kind." << std::endl;
    return 1;
  }
  out_of(env) << kRenderPassLine << std::endl;
  return 0;
}

int run_normal_start(StartupEnv& env) {
  if (!env.native_target.empty()) {
    if (env.hand_off && env.hand_off()) return 0;
    if (env.setup_certificates) env.setup_certificates();
  }
  if (env.make_dpi_aware) env.make_dpi_aware();
  tk::Interp tk;
  if (env.message_box) tk.replace_message_box(env.message_box);
  std::optional<ui::VarnApp> window;
  try {
    window.emplace(tk, nullptr, std::nullopt, services_of(env));
  } catch (const OsError& e) {
    // Only an OS error of construction is the player's to see; the main loop is not entered.
    const std::string text = e.what();
    tk.call({"wm", "withdraw", "."});
    tk.show_message_box({.icon = "error", .title = kSetupBoxTitle, .message = text});
    tk.call({"destroy", "."});
    // A start that failed must not report success to whoever launched it.
    return 1;
  }
  if (env.on_window_built) env.on_window_built(*window);
  tk.main_loop();
  // The window goes before the end of the program's threads (end_process): its update jobs join
  // an install still writing files (the close was refused while one ran, so none is long) and
  // its health monitor joins the watchdog, which the close has told to stop.
  window.reset();
  return 0;
}

int end_process(int status) {
  if (end_program_threads() == ThreadsAtExit::kAbandonedRunning) {
    // An update check or a diagnostics post is still on the network. The ordinary exit would
    // run the exit-time destructors (libcurl's and OpenSSL's among them) under it, and it has
    // nothing to save: a window's close wrote everything the program keeps, and a start that
    // failed kept nothing. _Exit rather than quick_exit: the same end here (no at_quick_exit
    // handler is registered), and the Windows runtime has it.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace varn::app
