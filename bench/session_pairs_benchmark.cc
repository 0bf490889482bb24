// The cost of the session's per-step work during a permit run: one permit click with its checks
// and scheduling, and one due dialog-handler look at a shared observation.
#include <benchmark/benchmark.h>

#include "session/auto_name.h"
#include "session/click_session.h"
#include "support/desktop/still_desktop.h"
#include "support/fake_clock.h"
#include "support/session/patch_samples.h"

namespace varn {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::StillDesktop;

Target game_target() { return Target(StillDesktop::kGame, {300, 400}, StillDesktop::kGameRect); }

void BM_PermitClick(benchmark::State& state) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  session.start(game_target(), 20, 120);
  session.until_success = true;
  for (auto _ : state) {
    clock.set(std::max(clock.now(), session.next_s));
    if (session.second) {
      session.permit_click();
    } else {
      session.begin_permit_pair();
    }
  }
  state.SetItemsProcessed(session.count);
}
BENCHMARK(BM_PermitClick);

void BM_NameWatchWithObservation(benchmark::State& state) {
  FakeClock clock;
  StillDesktop desktop;
  DialogCalibration cal;
  cal.header = Point{400, 300};
  cal.sample = testing::dialog_sample();
  AutoName handler(desktop, game_target(), cal, "Varn", {17, 18, 88}, clock.as_clock());
  DialogObservation seen;
  seen.slot(*cal.header) = testing::blank_sample();
  for (auto _ : state) {
    clock.set(std::max(clock.now(), handler.next));
    benchmark::DoNotOptimize(handler.tick(&seen));
  }
}
BENCHMARK(BM_NameWatchWithObservation);

}  // namespace
}  // namespace varn
