// The start-up's branches in this process, over an injected environment: the render check on a
// real (withdrawn) Tk root, the normal start's hand-off, certificates, DPI call and the box that
// reports an OS error of the window's construction.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/render_folder.h"
#include "app/switches.h"
#include "core/error.h"
#include "desktop/null_desktop.h"
#include "health/process_info.h"
#include "health/reporter.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/update_fakes.h"
#include "ui/window/health_wiring.h"
#include "ui/window/varn_app.h"
#include "update/hand_off.h"
#include "update/update_context.h"

namespace varn::app {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct Streams {
  std::ostringstream out;
  std::ostringstream err;
};

StartupEnv quiet_env(Streams& streams) {
  StartupEnv env;
  env.version = "1.19.22";
  env.out = &streams.out;
  env.err = &streams.err;
  return env;
}

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path());
  return found;
}

TEST(RenderCheck, BuildsTheWindowWithdrawnWithoutThreadsInsideItsFolder) {
  TempDir tmp;
  Streams streams;
  StartupEnv env = quiet_env(streams);
  env.temp_parent = tmp.path();
  auto service = std::make_shared<testing::AnsweringUpdateService>();
  env.services = [service] {
    ui::AppServices services = ui::AppServices::defaults();
    services.make_update_service = [service] { return service; };
    return services;
  };
  const std::int64_t threads_before = live_program_threads();
  bool inspected = false;
  std::atomic<bool> body_ran{false};
  env.inspect_render_window = [&](ui::VarnApp& window) {
    inspected = true;
    // Laid out, yet never mapped: the root was withdrawn before any event.
    EXPECT_EQ(window.tk.call({"wm", "state", "."}).text(), "withdrawn");
    EXPECT_EQ(window.tk.call({"winfo", "ismapped", "."}).to_int(), 0);
    EXPECT_GT(window.tk.call({"winfo", "reqwidth", window.shell.box}).to_int(), 1);
    // Every settings file lies in the private folder.
    const fs::path folder = window.core.files.preferences_path.parent_path();
    EXPECT_EQ(folder.parent_path(), tmp.path());
    EXPECT_TRUE(folder.filename().string().starts_with(kRenderFolderPrefix)) << folder;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // The gate holds: a start gives a never-started handle and runs nothing.
    ProgramThread t = start_program_thread(AtExit::kJoin, [&] { body_ran = true; });
    EXPECT_FALSE(t.started());
    // So does an update check asked for meanwhile: its worker never runs, and no check is left
    // pending that nothing would ever end.
    window.update_jobs().check_for_updates();
    EXPECT_FALSE(window.core.state.checking_update);
    EXPECT_FALSE(window.update_jobs().check_running());
    EXPECT_EQ(live_program_threads(), threads_before);
  };
  EXPECT_EQ(run_render_check(env), 0);
  EXPECT_TRUE(inspected);
  EXPECT_FALSE(body_ran);
  EXPECT_EQ(service->checks(), 0);
  EXPECT_EQ(streams.out.str(), std::string(kRenderPassLine) + "\n");
  EXPECT_EQ(streams.err.str(), "");
  EXPECT_TRUE(entries(tmp.path()).empty());
  // Thread starts work again after the check.
  start_program_thread(AtExit::kJoin, [&] { body_ran = true; }).join();
  EXPECT_TRUE(body_ran);
}

TEST(RenderCheck, AFailureAtAnyStepPrintsNoPassLineAndRemovesTheFolder) {
  struct Case {
    const char* name;
    std::function<void(ui::VarnApp&, const fs::path& outside)> inspect;
    const char* report;
  };
  const Case cases[] = {
      {"active session", [](ui::VarnApp& w, const fs::path&) { w.core.session->active = true; },
       "The hidden render check failed: the click session was active after the window was "
       "built.\n"},
      // A link in the folder to a folder outside it: removing the check's folder removes the
      // link, never what it points at.
      {"error after a link",
       [](ui::VarnApp& w, const fs::path& outside) {
         const fs::path folder = w.core.files.preferences_path.parent_path();
         fs::create_directory_symlink(outside, folder / "link");
         std::ofstream(folder / "Varnlo Settings.json") << "{}";
         throw ValueError("a step failed");
       },
       "a step failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    TempDir outside;
    std::ofstream(outside.path() / "keep.txt") << "kept";
    Streams streams;
    StartupEnv env = quiet_env(streams);
    env.temp_parent = tmp.path();
    env.inspect_render_window = [&](ui::VarnApp& w) { c.inspect(w, outside.path()); };
    EXPECT_EQ(run_render_check(env), 1);
    EXPECT_EQ(streams.out.str(), "");
    EXPECT_EQ(streams.err.str(), c.report);
    EXPECT_TRUE(entries(tmp.path()).empty());
    EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
    // The gate is open again.
    bool ran = false;
    start_program_thread(AtExit::kJoin, [&] { ran = true; }).join();
    EXPECT_TRUE(ran);
  }
}

TEST(RenderCheck, AFolderThatCannotBeMadeFailsTheCheck) {
  TempDir tmp;
  Streams streams;
  StartupEnv env = quiet_env(streams);
  env.temp_parent = tmp.path() / "missing";
  EXPECT_EQ(run_render_check(env), 1);
  EXPECT_EQ(streams.out.str(), "");
  EXPECT_TRUE(streams.err.str().starts_with("The render check could not make a temporary folder"))
      << streams.err.str();
}

// What the normal start asked of its environment, in order.
struct NormalStartProbe {
  std::vector<std::string> calls;
  std::vector<tk::MessageBox> boxes;
};

// A normal start whose window construction fails with `failure` (the compiled-release settings
// set-up of a build with a target raises it), so the main loop is never reached.
StartupEnv failing_start(NormalStartProbe& probe, Streams& streams, std::string target,
                         bool handed_off, std::function<void()> failure) {
  StartupEnv env = quiet_env(streams);
  env.native_target = std::move(target);
  env.hand_off = [&probe, handed_off] {
    probe.calls.push_back("hand_off");
    return handed_off;
  };
  env.setup_certificates = [&probe] { probe.calls.push_back("certificates"); };
  env.make_dpi_aware = [&probe] { probe.calls.push_back("dpi"); };
  env.services = [&probe, failure] {
    probe.calls.push_back("window");
    ui::AppServices services = ui::AppServices::defaults();
    services.make_desktop = [] { return std::make_unique<NullDesktop>(); };
    services.native_target = "windows-x64";
    services.compiled_settings = [failure]() -> std::optional<fs::path> {
      failure();
      return std::nullopt;
    };
    return services;
  };
  env.message_box = [&probe](const tk::MessageBox& box) { probe.boxes.push_back(box); };
  return env;
}

const char* const kMissingFolder = "Previous Varnlo folder was not found. No settings migrated.";

TEST(NormalStart, HandOffCertificatesAndDpiComeInOrderOnlyInACompiledRelease) {
  const auto os_error = [] { throw OsError(kMissingFolder); };
  struct Case {
    const char* target;
    bool handed_off;
    int status;
    std::vector<std::string> calls;
    std::size_t boxes;
  };
  const Case cases[] = {
      // A newer installed release took over: nothing else happens, status 0.
      {"windows-x64", true, 0, {"hand_off"}, 0},
      // None: certificates, the DPI call, then the window (whose OS error shows the box).
      {"windows-x64", false, 1, {"hand_off", "certificates", "dpi", "window"}, 1},
      // A release without a target never looks for an installed release nor sets up certificates.
      {"", true, 1, {"dpi", "window"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("target [") + c.target + "] handed off " +
                 (c.handed_off ? "yes" : "no"));
    NormalStartProbe probe;
    Streams streams;
    StartupEnv env = failing_start(probe, streams, c.target, c.handed_off, os_error);
    EXPECT_EQ(run_normal_start(env), c.status);
    EXPECT_EQ(probe.calls, c.calls);
    ASSERT_EQ(probe.boxes.size(), c.boxes);
    if (c.boxes == 1) {
      EXPECT_EQ(probe.boxes[0].title, "Varnlo setup");
      EXPECT_EQ(probe.boxes[0].message, kMissingFolder);
      EXPECT_EQ(probe.boxes[0].icon, "error");
    }
    EXPECT_EQ(streams.out.str(), "");
  }
}

TEST(NormalStart, AnOsErrorOfAnyKindShowsTheBoxAndAnyOtherErrorPassesOnWithout) {
  {
    NormalStartProbe probe;
    Streams streams;
    StartupEnv env = failing_start(probe, streams, "", false,
                                   [] { throw PermissionError("Access denied to the settings."); });
    EXPECT_EQ(run_normal_start(env), 1);
    ASSERT_EQ(probe.boxes.size(), 1u);
    EXPECT_EQ(probe.boxes[0].message, "Access denied to the settings.");
  }
  {
    NormalStartProbe probe;
    Streams streams;
    StartupEnv env =
        failing_start(probe, streams, "", false, [] { throw ValueError("A broken value."); });
    EXPECT_THROW(run_normal_start(env), ValueError);
    EXPECT_TRUE(probe.boxes.empty());
  }
}

// The end of a normal start, through the exit rule as main takes it: the window closes while an
// abandoned worker (an update check that never answers, a diagnostics post that never returns)
// is still on the network, and the process must leave at once with status 0 rather than run the
// exit-time destructors under it; with nothing left running the rule returns (here: exit status
// 3).
TEST(NormalStartDeathTest, AnAbandonedWorkerStillRunningAtTheEndLeavesAtOnceWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    bool check, post;
    int status;
  };
  const Case cases[] = {
      {"a check", true, false, 0},
      {"a diagnostics post", false, true, 0},
      {"nothing", false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const auto start_and_close = [&] {
      Streams streams;
      StartupEnv env = quiet_env(streams);
      testing::CallLog log;
      auto service = std::make_shared<testing::LatchedUpdateService>(log);  // never answers
      auto never = std::make_shared<std::promise<void>>();
      auto post_entered = std::make_shared<std::promise<void>>();
      env.services = [&] {
        ui::AppServices services = ui::AppServices::defaults();
        services.make_desktop = [] { return std::make_unique<NullDesktop>(); };
        // Without a post there is no reporter: a closed one's sender ends a moment after the
        // close, which the end may or may not see.
        services.make_diagnostics = nullptr;
        if (c.post) {
          services.make_diagnostics = [never, post_entered](const std::string& id) {
            // The only post: it never returns, so it is never tried again.
            Transport stalled = [future = never->get_future().share(), post_entered](
                                    std::string_view, const Json&) {
              post_entered->set_value();
              future.wait();
            };
            return std::make_unique<ui::ReporterPort>(
                std::make_unique<DiagnosticReporter>(id, stalled, ReporterOptions{.version = "1"}));
          };
        }
        services.program_folder = folder.path();
        services.make_update_service = [service] { return service; };
        return services;
      };
      // The close comes once the worker is inside its network call, which it never leaves; a
      // worker that never gets there ends the child with status 5.
      const auto entered_or_leave = [](bool entered, const char* what) {
        if (entered) return;
        std::fprintf(stderr, "The %s was never entered.\n", what);
        std::_Exit(5);
      };
      env.on_window_built = [&](ui::VarnApp& window) {
        if (c.check) {
          window.update_jobs().check_for_updates();
          entered_or_leave(service->check.wait_calls(1), "update check");
        }
        if (c.post) {
          window.core.diagnostics->submit_for(Json{{"event", "start"}});
          entered_or_leave(post_entered->get_future().wait_for(std::chrono::seconds(30)) ==
                               std::future_status::ready,
                           "diagnostics post");
        }
        window.timers.after(0, [&window] { window.close(); });
      };
      const int status = end_process(run_normal_start(env));
      std::exit(status == 0 ? 3 : 4);  // returned
    };
    EXPECT_EXIT(start_and_close(), ::testing::ExitedWithCode(c.status), "");
  }
}

TEST(NormalStart, HandsOffOnlyToANewerWholeInstalledRelease) {
  const std::string dir_of_newer = "windows-x64-1.19.23-0123456789abcdef";
  struct Case {
    const char* name;
    std::string pointer;
    std::string directory;
    bool handed_off;
  };
  const auto pointer = [](const std::string& version, const std::string& directory) {
    return R"({"version": ")" + version + R"(", "directory": ")" + directory +
           R"(", "target": "windows-x64"})";
  };
  const Case cases[] = {
      {"newer", pointer("1.19.23", dir_of_newer), dir_of_newer, true},
      {"same", pointer("1.19.22", "windows-x64-1.19.22-0123456789abcdef"),
       "windows-x64-1.19.22-0123456789abcdef", false},
      {"older", pointer("1.19.21", "windows-x64-1.19.21-0123456789abcdef"),
       "windows-x64-1.19.21-0123456789abcdef", false},
      {"damaged", "{\"version\": \"1.19.23\",", dir_of_newer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    std::ofstream(root.path() / "current.json") << c.pointer;
    const fs::path exe = root.path() / "versions" / c.directory / "Varnlo.exe";
    fs::create_directories(exe.parent_path());
    std::ofstream(exe) << "program";
    std::vector<std::vector<std::string>> spawned;
    UpdateContext ctx;
    ctx.version = "1.19.22";
    ctx.target = "windows-x64";
    ctx.data_root = root.path();
    ctx.spawner = [&](const std::vector<std::string>& argv) { spawned.push_back(argv); };
    NormalStartProbe probe;
    Streams streams;
    StartupEnv env =
        failing_start(probe, streams, "windows-x64", false, [] { throw OsError(kMissingFolder); });
    env.hand_off = [&] {
      probe.calls.push_back("hand_off");
      return start_installed_release(ctx);
    };
    if (c.handed_off) {
      EXPECT_EQ(run_normal_start(env), 0);
      EXPECT_EQ(probe.calls, (std::vector<std::string>{"hand_off"}));
      EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{exe.string()}}));
    } else {
      EXPECT_EQ(run_normal_start(env), 1);
      EXPECT_EQ(probe.calls,
                (std::vector<std::string>{"hand_off", "certificates", "dpi", "window"}));
      EXPECT_TRUE(spawned.empty());
    }
  }
}

TEST(ImportCheck, CertificatesOnlyWithATargetAndTheirFailureLeavesNoPassLine) {
  struct Case {
    const char* target;
    bool certificates_fail;
    std::vector<std::string> calls;
    const char* line;
  };
  const Case cases[] = {
      {"windows-x64", false, {"certificates"}, "Varnlo import check passed. 1.19.22 windows-x64\n"},
      {"", false, {}, "Varnlo import check passed. 1.19.22 \n"},
      {"windows-x64", true, {"certificates"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Streams streams;
    StartupEnv env = quiet_env(streams);
    env.native_target = c.target;
    std::vector<std::string> calls;
    env.setup_certificates = [&] {
      calls.push_back("certificates");
      if (c.certificates_fail) throw OsError("The certificate file cannot be set.");
    };
    env.make_dpi_aware = [&] { calls.push_back("dpi"); };
    env.services = [&] {
      calls.push_back("window");
      return ui::AppServices::defaults();
    };
    const char* argv[] = {"varnlo", "--render-check", "--check"};
    if (c.certificates_fail) {
      EXPECT_THROW(run_startup(3, argv, env), OsError);
    } else {
      EXPECT_EQ(run_startup(3, argv, env), 0);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(streams.out.str(), c.line);
  }
}

}  // namespace
}  // namespace varn::app
