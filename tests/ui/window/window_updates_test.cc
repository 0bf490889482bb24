// The window's update jobs under a real Tk in a virtual display: a newer release on a loopback
// update server makes the window require it, Install downloads and installs a 100 MiB release on a
// worker while the window keeps answering, and Restart starts the installed program; with a
// latched service, the Install button during a check and the close during an install; a download
// that trickles ends under the transfer floor and the window can be closed again. Screenshots go
// to <build>/screenshots.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/file_io.h"
#include "desktop/null_desktop.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/update_fakes.h"
#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "support/update/nginx_server.h"
#include "support/update/packages.h"
#include "support/update/test_ca.h"
#include "ui/runctl/release_update_service.h"
#include "ui/window/varn_app.h"
#include "update/hand_off.h"
#include "update/update_os.h"

namespace varn::ui {
namespace {

namespace fs = std::filesystem;
using tk::Widget;

constexpr char kTarget[] = "windows-x64";
constexpr char kRunning[] = "1.19.22";
constexpr char kNewer[] = "1.19.23";
constexpr std::size_t kFillerBytes = 100u << 20;

class WindowUpdatesTest : public test::TkTest {
 protected:
  bool disabled(const Widget& w) { return w.call({"instate", "disabled"}).to_bool(); }
  std::string selected_page(const VarnApp& app) {
    const std::string selected = app.shell.tabs.call({"select"}).text();
    for (const auto& [page, frame] : app.shell.page_frames) {
      if (frame.path() == selected) return std::string(page_title(page));
    }
    return "?";
  }
  // The window manager's close, as the close button sends it.
  void request_close(const VarnApp& app) {
    const std::vector<std::string> handler =
        tk.call({"wm", "protocol", app.root, "WM_DELETE_WINDOW"}).texts();
    ASSERT_FALSE(handler.empty());
    tk.call(std::vector<tk::Word>(handler.begin(), handler.end()));
  }
  AppServices services(std::function<std::shared_ptr<UpdateService>()> make_service) {
    AppServices s = AppServices::defaults();
    s.version = kRunning;
    s.native_target = kTarget;
    s.make_update_service = std::move(make_service);
    return s;
  }

  varn::testing::TempDir dir;
  NullDesktop desktop;
};

// A point in a worker's call where it waits until the test opens it.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.wait(lock, [&] { return open_; });
  }
  bool reached() const {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// The release service, whose install notes the thread it runs on and waits at a gate before and
// after the real download and installation. Made on the user-interface thread; an install called
// on that thread passes the gates by (waiting there would hang the test instead of failing it).
class GatedInstallService final : public UpdateService {
 public:
  explicit GatedInstallService(UpdateContext ctx) : real_(std::move(ctx)) {}

  std::optional<Json> check_update() override { return real_.check_update(); }
  Json download_and_install(const Json& manifest) override {
    {
      std::lock_guard lock(mutex_);
      install_thread_ = std::this_thread::get_id();
    }
    if (std::this_thread::get_id() == ui_thread_) return real_.download_and_install(manifest);
    before.pass();
    Json installed = real_.download_and_install(manifest);
    after.pass();
    return installed;
  }
  std::optional<fs::path> installed_entry(std::string_view target,
                                          std::string_view version) override {
    return real_.installed_entry(target, version);
  }
  std::vector<std::string> launch_command(const fs::path& entry, std::string_view target) override {
    return real_.launch_command(entry, target);
  }
  fs::path running_executable() override { return real_.running_executable(); }
  fs::path program_folder() override { return real_.program_folder(); }
  void spawn(const std::vector<std::string>& argv,
             const std::optional<fs::path>& working_folder) override {
    real_.spawn(argv, working_folder);
  }
  std::thread::id install_thread() const {
    std::lock_guard lock(mutex_);
    return install_thread_;
  }

  Gate before;
  Gate after;

 private:
  ReleaseUpdateService real_;
  const std::thread::id ui_thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::thread::id install_thread_;
};

// The compiled release the feed offers: its executable is a shell script (its first line, "MZ=1",
// is the Windows signature the installer asks for and a harmless assignment to the shell) that
// writes the path it was started as and its working folder to `marker`, then a filler file.
std::string newer_package(const fs::path& marker) {
  const std::string script = "MZ=1\nprintf '%s\\n%s\\n' \"$0\" \"$PWD\" > '" + marker.string() +
                             ".part' && mv '" + marker.string() + ".part' '" + marker.string() +
                             "'\n";
  return varn::testing::compiled_package(
      {{"Varnlo.exe", script, 493}, {"assets/filler.bin", std::string(kFillerBytes, 'v'), 420}},
      kNewer, kTarget, /*stored=*/true);
}

TEST_F(WindowUpdatesTest, ANewerReleaseIsRequiredInstalledWhileTheWindowAnswersAndRestartedInto) {
  varn::testing::TestCa ca(dir.path(), "main");
  varn::testing::NginxServer server(dir / "nginx", {{ca.issue("site", {"127.0.0.1"}), ""}});
  UpdateContext ctx;
  ctx.version = kRunning;
  ctx.target = kTarget;
  ctx.ca_file = ca.cert_file();
  ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
  ctx.data_root = dir / "data";
  // This system cannot run a Windows program: the shell runs the installed one in its place.
  std::mutex started_mutex;
  std::vector<std::vector<std::string>> started;
  std::vector<long> children;
  ctx.spawner = [&](const std::vector<std::string>& argv) {
    std::lock_guard lock(started_mutex);
    started.push_back(argv);
    children.push_back(start_program({"/bin/sh", argv.at(0)}));
  };

  const fs::path marker = dir / "started.txt";
  const std::string payload = newer_package(marker);
  const Json entry = varn::testing::compiled_entry(ctx, payload, kNewer, kTarget);
  const fs::path feed = server.root() / "downloads" / "varnlo-native" / kTarget;
  fs::create_directories(feed);
  varn::testing::write_file(feed / "latest.json", entry.dump());
  varn::testing::write_file(feed / ("Varnlo-windows-x64-" + std::string(kNewer) + ".zip"), payload);

  const auto service = std::make_shared<GatedInstallService>(ctx);
  VarnApp app(tk, &desktop, dir / "settings" / "Varnlo Settings.json",
              services([&] { return service; }));
  // However the test ends, the worker is let through before the window joins it.
  struct OpenGates {
    GatedInstallService& service;
    ~OpenGates() {
      service.before.open();
      service.after.open();
    }
  } open_gates{*service};
  app.navigate("Clicker");
  test::show(tk, app.root);

  // The first automatic check finds the release: the run is stopped and refused, the Updates page
  // and its panel are shown, and Install is the one thing left to do.
  ASSERT_TRUE(pump_until([&] { return !disabled(app.updates.install_button); }, 20000))
      << app.updates.update_hint.get();
  const std::string required = "Update required: Varnlo 1.19.23. Install and restart to continue.";
  pump_for(300);  // the next pass gates the run buttons
  EXPECT_EQ(app.shell.hint.get(), required);
  EXPECT_EQ(app.updates.update_hint.get(), required);
  EXPECT_EQ(app.shell.metric.get(), "0 clicks sent | STOPPED");
  EXPECT_EQ(selected_page(app), "Updates");
  EXPECT_TRUE(app.disclosures.disclosure_open(app.updates.update_panel));
  for (const Widget* button :
       {&app.shell.start_button, &app.home.test_button, &app.shell.reopen_button}) {
    EXPECT_TRUE(disabled(*button)) << button->path();
  }
  EXPECT_TRUE(disabled(app.updates.restart_button));
  app.arm(SetupAction::kStart, 0);
  EXPECT_EQ(app.shell.hint.get(), kUpdateBlockText);
  EXPECT_FALSE(app.core.session->active);
  tk.update();
  test::write_png(test::screenshot(tk, app.root), "window_update_required");

  // Install: the worker downloads, verifies and writes 100 MiB while a 10 ms timer keeps firing.
  // The window answers while the install runs: with the worker held inside the install, before
  // the download and again after the files are written, the timer still fires; and the install
  // runs on a thread of its own. (bench/ui_window_install_benchmark measures the timer's widest
  // gap.)
  int ticks = 0;
  bool ticking = true;
  std::function<void()> tick = [&] {
    ++ticks;
    if (ticking) app.timers.after(10, tick);
  };
  tick();
  app.updates.install_button.call({"invoke"});
  EXPECT_TRUE(app.update_busy());
  EXPECT_EQ(app.shell.hint.get(), kInstallingHint);
  // The close is refused while the install runs; the window stays.
  request_close(app);
  EXPECT_EQ(app.shell.hint.get(), "Update in progress. Wait before closing.");
  EXPECT_EQ(tk.call({"winfo", "exists", "."}).to_int(), 1);
  for (Gate* gate : {&service->before, &service->after}) {
    ASSERT_TRUE(pump_until([&] { return gate->reached(); }, 120000))
        << app.updates.update_hint.get();
    const int reached_at = ticks;
    EXPECT_TRUE(pump_until([&] { return ticks >= reached_at + 3; }, 60000)) << ticks;
    EXPECT_TRUE(app.update_busy());
    EXPECT_TRUE(disabled(app.updates.restart_button));
    gate->open();
  }
  ASSERT_TRUE(pump_until([&] { return !disabled(app.updates.restart_button); }, 60000))
      << app.updates.update_hint.get();
  ticking = false;
  EXPECT_NE(service->install_thread(), std::thread::id());
  EXPECT_NE(service->install_thread(), std::this_thread::get_id());
  EXPECT_EQ(app.updates.update_hint.get(), kInstalledUpdateHint);
  EXPECT_EQ(app.shell.hint.get(), kInstalledHint);
  EXPECT_FALSE(app.update_busy());
  const std::optional<fs::path> installed = installed_entry(kTarget, kRunning, ctx.data_root);
  ASSERT_TRUE(installed);
  EXPECT_EQ(fs::file_size(installed->parent_path() / "assets" / "filler.bin"), kFillerBytes);

  // Restart starts the installed program, then closes the window.
  app.updates.restart_button.call({"invoke"});
  EXPECT_EQ(tk.call({"info", "commands", "."}).text(), "");  // the root is gone
  {
    std::lock_guard lock(started_mutex);
    ASSERT_EQ(started, (std::vector<std::vector<std::string>>{{installed->string()}}));
  }
  for (long child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(static_cast<pid_t>(child), &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(varn::testing::read_file(marker),
            installed->string() + "\n" + fs::current_path().string() + "\n");
}

TEST_F(WindowUpdatesTest, AnInstallThatTricklesFailsWithTheTimeOutAndTheCloseWorksAgain) {
  varn::testing::TestCa ca(dir.path(), "main");
  // The feed comes at once; the package, after its head, at 100 bytes a second.
  varn::testing::NginxServer server(
      dir / "nginx", {{ca.issue("site", {"127.0.0.1"}),
                       "location ~ \\.zip$ { limit_rate_after 500; limit_rate 100; }"}});
  UpdateContext ctx;
  ctx.version = kRunning;
  ctx.target = kTarget;
  ctx.ca_file = ca.cert_file();
  ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
  ctx.data_root = dir / "data";
  ctx.floor_bytes = 1024;
  ctx.floor_window = std::chrono::seconds(2);
  const std::string payload = varn::testing::compiled_package(
      {{"Varnlo.exe", "MZ", 493}, {"assets/filler.bin", std::string(65536, 'v'), 420}}, kNewer,
      kTarget, /*stored=*/true);
  const fs::path feed = server.root() / "downloads" / "varnlo-native" / kTarget;
  fs::create_directories(feed);
  varn::testing::write_file(feed / "latest.json",
                            varn::testing::compiled_entry(ctx, payload, kNewer, kTarget).dump());
  varn::testing::write_file(feed / ("Varnlo-windows-x64-" + std::string(kNewer) + ".zip"), payload);

  VarnApp app(tk, &desktop, dir / "settings" / "Varnlo Settings.json",
              services([&] { return std::make_shared<ReleaseUpdateService>(ctx); }));
  test::show(tk, app.root);
  ASSERT_TRUE(pump_until([&] { return !disabled(app.updates.install_button); }, 20000))
      << app.updates.update_hint.get();

  app.updates.install_button.call({"invoke"});
  const auto start = std::chrono::steady_clock::now();
  request_close(app);
  EXPECT_EQ(app.shell.hint.get(), "Update in progress. Wait before closing.");
  // Bytes keep arriving within the read time-out; the floor ends the download after its window.
  ASSERT_TRUE(pump_until([&] { return !app.update_busy(); }, 10000))
      << app.updates.update_hint.get();
  EXPECT_GE(std::chrono::steady_clock::now() - start, ctx.floor_window);
  EXPECT_EQ(app.updates.update_hint.get(), std::string(kUpdateFailedPrefix) +
                                               "The update server did not answer in time." +
                                               kUpdateFailedSuffix);
  EXPECT_FALSE(installed_entry(kTarget, kRunning, ctx.data_root));
  tk.update();
  test::write_png(test::screenshot(tk, app.root), "window_update_timed_out");
  request_close(app);
  EXPECT_EQ(tk.call({"info", "commands", "."}).text(), "");
}

TEST_F(WindowUpdatesTest, InstallWaitsForACheckAndTheCloseForAnInstall) {
  varn::testing::CallLog log;
  const auto service = std::make_shared<varn::testing::LatchedUpdateService>(log);
  VarnApp app(tk, &desktop, dir / "Varnlo Settings.json", services([&] { return service; }));
  // Every check here is the test's own: a latched check nobody answers would never end.
  app.timers.cancel(app.check_timer);
  app.check_timer = 0;
  const Widget check =
      Widget(tk, tk.call({"pack", "slaves", app.updates.update_panel}).elements().at(2).text());
  ASSERT_EQ(check.cget("-text").text(), "Check for updates");

  // A check from the button finds a release: Install is enabled.
  check.call({"invoke"});
  EXPECT_EQ(app.updates.update_hint.get(), kCheckingText);
  ASSERT_TRUE(service->check.wait_calls(1));
  service->check.answer([] { return std::optional<Json>(varn::testing::release(kNewer)); });
  ASSERT_TRUE(pump_until([&] { return !disabled(app.updates.install_button); }));

  // A second check disables it while it runs; the same release found again enables it again.
  check.call({"invoke"});
  EXPECT_TRUE(disabled(app.updates.install_button));
  ASSERT_TRUE(service->check.wait_calls(2));
  app.updates.install_button.call({"invoke"});  // disabled: nothing starts
  pump_for(300);
  EXPECT_TRUE(disabled(app.updates.install_button));
  EXPECT_FALSE(app.update_busy());
  service->check.answer([] { return std::optional<Json>(varn::testing::release(kNewer)); });
  ASSERT_TRUE(pump_until([&] { return !disabled(app.updates.install_button); }));

  // While the install runs the close is refused and every timer stays; once it has failed, the
  // close ends the window.
  app.updates.install_button.call({"invoke"});
  ASSERT_TRUE(service->install.wait_calls(1));
  request_close(app);
  EXPECT_EQ(app.shell.hint.get(), "Update in progress. Wait before closing.");
  EXPECT_EQ(tk.call({"winfo", "exists", "."}).to_int(), 1);
  EXPECT_NE(app.pending_update_timer(), 0u);
  service->install.answer([]() -> Json { throw OsError("Disk full."); });
  ASSERT_TRUE(pump_until([&] { return !app.update_busy(); }));
  EXPECT_EQ(app.updates.update_hint.get(),
            "Update failed: Disk full. Check Varnlo Update Backups if a backup was created.");
  request_close(app);
  EXPECT_EQ(tk.call({"info", "commands", "."}).text(), "");
  EXPECT_EQ(app.timers.pending(), 0u);
}

}  // namespace
}  // namespace varn::ui
