// The window answering while it installs: a 100 MiB compiled release from nginx on the loopback
// address, installed through the window's Install button while a 10 ms Tk timer runs on the
// user-interface thread. Reports widest_gap_ms, the widest gap between two firings of the timer
// (or from the last firing to the install's end), and the install's time. Goal: the widest gap
// under 250 ms. Run it inside a display:
//   xvfb-run -a build/bench/bench/ui_window_install_benchmark
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/null_desktop.h"
#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/packages.h"
#include "support/update/test_ca.h"
#include "ui/runctl/release_update_service.h"
#include "ui/tk/interp.h"
#include "ui/window/varn_app.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kTarget[] = "windows-x64";
constexpr char kRunning[] = "1.19.22";
constexpr char kNewer[] = "1.19.23";

// One server and one release for the whole run.
struct Setup {
  varn::testing::TempDir dir;
  varn::testing::TestCa ca{dir.path(), "bench"};
  varn::testing::NginxServer server{dir / "nginx", {{ca.issue("site", {"127.0.0.1"}), ""}}};
  varn::UpdateContext ctx;

  Setup() {
    ctx.version = kRunning;
    ctx.target = kTarget;
    ctx.ca_file = ca.cert_file();
    ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
    const std::string payload = varn::testing::compiled_package(
        {{"Varnlo.exe", "MZ=1\n", 493}, {"assets/filler.bin", std::string(100u << 20, 'v'), 420}},
        kNewer, kTarget, /*stored=*/true);
    const varn::Json entry = varn::testing::compiled_entry(ctx, payload, kNewer, kTarget);
    const fs::path feed = server.root() / "downloads" / "varnlo-native" / kTarget;
    fs::create_directories(feed);
    std::ofstream(feed / "latest.json") << entry.dump();
    std::ofstream(feed / ("Varnlo-windows-x64-" + std::string(kNewer) + ".zip"), std::ios::binary)
        .write(payload.data(), static_cast<std::streamsize>(payload.size()));
  }
};

bool disabled(const varn::tk::Widget& w) { return w.call({"instate", "disabled"}).to_bool(); }

// Runs the event loop until `done` holds or 120 s have passed.
bool pump_until(varn::tk::Interp& tk, const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(120);
  while (!done()) {
    if (Clock::now() > end) return false;
    if (!tk.do_one_event(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void BM_TimerGapDuringInstall(benchmark::State& state) {
  Setup setup;
  varn::NullDesktop desktop;
  double widest_ms = 0;
  int run = 0;
  for (auto _ : state) {
    varn::UpdateContext ctx = setup.ctx;
    ctx.data_root = setup.dir / ("data" + std::to_string(run));
    varn::ui::AppServices services = varn::ui::AppServices::defaults();
    services.version = kRunning;
    services.native_target = kTarget;
    services.make_update_service = [&] {
      return std::make_shared<varn::ui::ReleaseUpdateService>(ctx);
    };
    varn::tk::Interp tk;
    varn::ui::VarnApp app(tk, &desktop,
                          setup.dir / ("settings" + std::to_string(run++)) / "Varnlo Settings.json",
                          services);
    if (!pump_until(tk, [&] { return !disabled(app.updates.install_button); })) {
      state.SkipWithError("the update check found no release");
      break;
    }
    std::vector<Clock::time_point> ticks;
    bool ticking = true;
    std::function<void()> tick = [&] {
      ticks.push_back(Clock::now());
      if (ticking) app.timers.after(10, tick);
    };
    tick();
    app.updates.install_button.call({"invoke"});
    if (!pump_until(tk, [&] { return !disabled(app.updates.restart_button); })) {
      state.SkipWithError("the install did not end");
      break;
    }
    const Clock::time_point end = Clock::now();
    ticking = false;
    Clock::duration widest = end - ticks.back();
    for (std::size_t i = 1; i < ticks.size(); ++i)
      widest = std::max(widest, ticks[i] - ticks[i - 1]);
    widest_ms = std::max(widest_ms, std::chrono::duration<double, std::milli>(widest).count());
    state.SetIterationTime(std::chrono::duration<double>(end - ticks.front()).count());
  }
  state.counters["widest_gap_ms"] = widest_ms;
}
BENCHMARK(BM_TimerGapDuringInstall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
