// The window's construction, measured to its first idle pass (geometry computed, the pages laid
// out) under a display: Tk's own start, then the look, the shell with its six pages and icons,
// the footer and the accessibility pass. Goal: under 300 ms under Xvfb, most of it Tk's start.
// Run it inside a display: xvfb-run -a build/bench/bench/ui_window_construction_benchmark
#include <benchmark/benchmark.h>

#include <memory>

#include "desktop/null_desktop.h"
#include "support/temp_dir.h"
#include "ui/tk/interp.h"
#include "ui/window/varn_app.h"

namespace {

// Everything from a process without Tk to a window ready to show.
void BM_ConstructionToFirstIdle(benchmark::State& state) {
  varn::testing::TempDir dir;
  varn::NullDesktop desktop;
  for (auto _ : state) {
    varn::tk::Interp tk;
    varn::ui::VarnApp app(tk, &desktop, dir.path() / "Varnlo Settings.json");
    tk.update_idletasks();
  }
}
BENCHMARK(BM_ConstructionToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(20);

// The window's own share: construction on a Tk that has started already.
void BM_WindowOnStartedTk(benchmark::State& state) {
  varn::testing::TempDir dir;
  varn::NullDesktop desktop;
  for (auto _ : state) {
    state.PauseTiming();
    auto tk = std::make_unique<varn::tk::Interp>();
    state.ResumeTiming();
    {
      varn::ui::VarnApp app(*tk, &desktop, dir.path() / "Varnlo Settings.json");
      tk->update_idletasks();
      state.PauseTiming();
    }
    tk.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowOnStartedTk)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
