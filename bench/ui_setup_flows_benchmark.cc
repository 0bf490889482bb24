// The cost of the setup flows that run on their own: the poll loop's window check with its
// indicator refresh (every 0.5 s for as long as the program runs, during runs too), and one
// visible-dialog detection of an 800 x 600 game window (a whole-window copy, the recogniser and
// one patch read). Both on the real Desktop over the simulated world, so the figures include the
// simulated GDI work. Goals: a check under 50 microseconds; a detection under 100 ms.
#include <benchmark/benchmark.h>

#include "support/fake_clock.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_rig.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::SetupRig;
using test::ShopDialog;

void BM_WindowCheck(benchmark::State& state) {
  sim::World world;
  testing::FakeClock clock;
  DialogScene scene(world);
  SetupRig rig(world, clock);
  rig.flows.state.target = scene.target();
  for (auto _ : state) {
    rig.flows.check_capture_window();
    world.clear_calls();
    rig.indicators.calls.clear();
    rig.inputs.calls.clear();
  }
}
BENCHMARK(BM_WindowCheck);

void BM_DetectVisibleDialog(benchmark::State& state) {
  sim::World world;
  testing::FakeClock clock;
  DialogScene scene(world);
  scene.show(ShopDialog::kName);
  SetupRig rig(world, clock);
  rig.flows.state.target = scene.target();
  for (auto _ : state) {
    rig.flows.detect_visible_dialog();
    world.clear_calls();
  }
}
BENCHMARK(BM_DetectVisibleDialog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varn::ui
