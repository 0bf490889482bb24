// The three branches of the start-up on the window layers, over an environment that tests
// replace: the build record, the certificate set-up and the hand-off of a compiled release, the
// DPI call, the window's collaborators, the message box, the temporary location and the two
// output streams.
//
//   StartupEnv env = StartupEnv::program({argv + 1, argv + argc});   // this program's own
//   return run_startup(argc, argv, env);               // the exit status
//
//   env.services = [service] {   // in a test
//     ui::AppServices s = ui::AppServices::defaults();
//     s.make_update_service = [service] { return service; };
//     return s;
//   };
//   env.message_box = [&](const tk::MessageBox& box) { shown.push_back(box); };
//
// The import check touches no Tk, desktop or network. The render check builds the whole window
// once on a withdrawn root, over NullDesktop, with no thread started and every file in a private
// temporary folder that is removed on every way out. The normal start hands off to a newer
// installed release of a compiled build or else sets up its certificates, makes the process
// DPI-aware, builds the window and runs Tk's main loop.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/tk/message_box.h"
#include "ui/window/collaborators.h"

namespace varn::ui {
class VarnApp;
}

namespace varn::app {

// The title of the box that reports a start-up that failed on an OS error.
inline constexpr const char* kSetupBoxTitle = "Varnlo setup";

struct StartupEnv {
  // The build record: the running version and the platform target (empty: not a compiled
  // release, which never hands off and sets up no certificates).
  std::string version;
  std::string native_target;
  // A compiled release's trust store (SSL_CERT_FILE). Asked only with a platform target.
  std::function<void()> setup_certificates;
  // A compiled release's hand-off: starts a newer installed release (no arguments, no shell) and
  // gives true, or gives false when there is none. Asked only with a platform target.
  std::function<bool()> hand_off;
  // The process is made DPI-aware (user32 SetProcessDPIAware; its result is ignored).
  std::function<void()> make_dpi_aware;
  // The window's collaborators; empty: ui::AppServices::defaults().
  std::function<ui::AppServices()> services;
  // Replaces Tk's standard message box; empty: the standard one.
  tk::MessageBoxFn message_box;
  // The render check calls it with the window after the idle pass, before the check of the
  // session; empty: nothing. Tests put the window into states that the check must refuse.
  std::function<void(ui::VarnApp&)> inspect_render_window;
  // The normal start calls it with the window once it is built, before the main loop; empty:
  // nothing. Tests close the window from it.
  std::function<void(ui::VarnApp&)> on_window_built;
  // Where the render check makes its folder; empty: the system's temporary location (TMPDIR).
  std::filesystem::path temp_parent;
  // Where the pass lines and the render check's failure report go.
  std::ostream* out = nullptr;  // null: standard output
  std::ostream* err = nullptr;  // null: standard error

  // This program's own: its build record; for a compiled release the hand-off, the certificate
  // set-up and the settings location (migrating from "--migrate-from=" among `args`, the
  // arguments after the program path); the real DPI call through the platform layer; the default
  // collaborators otherwise and Tk's message box.
  static StartupEnv program(std::vector<std::string> args);
};

// The exit status of the branch the switches choose. The render check reports its own errors
// (status 1); in the normal start an OS error of the window's construction shows the "Varnlo
// setup" box and gives status 1; every other error propagates. The caller ends the process with
// the status (or with 1 after an error) through end_process (app/entry.h), since a thread that
// the window started may still run.
int run_startup(int argc, const char* const* argv, StartupEnv& env);

int run_import_check(StartupEnv& env);
int run_render_check(StartupEnv& env);
int run_normal_start(StartupEnv& env);

}  // namespace varn::app
