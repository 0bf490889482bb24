// One closure check of the close-and-reopen worker on a 1920 × 1080 game, through the program's
// own Desktop over the simulated desktop: a read of the persistent capture surface (screen copy,
// flush, copy of the pixels) and up to three patch comparisons. While the store closes a check
// starts every 5 ms, so the goal is well under 1 ms.
#include <benchmark/benchmark.h>

#include <cstring>

#include "automations/close_reopen.h"
#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"
#include "reference/reference_renderer.h"
#include "support/automations/sale_dialog_painter.h"
#include "support/desktop/still_desktop.h"
#include "support/fake_clock.h"

namespace varn {
namespace {

constexpr std::uint32_t kPid = 4242;

void BM_ClosingUiVisible(benchmark::State& state) {
  const bool store_shown = state.range(0) != 0;
  // The game as the player sees it: the store window and the close-store message.
  ScreenFrame game = testing::game_frame(1920, 1080);
  const auto store =
      reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, {1200, 600}, game);
  const auto message =
      reference::render_shop_dialog(reference::ShopDialog::kClose, 1.0, {800, 420}, game);
  const Point button{store.button.left + store.button.width / 2,
                     store.button.top + store.button.height / 2};
  const Point sold{store.sold.left + store.sold.width / 2, store.sold.top + store.sold.height / 2};
  const Point header{message.header.left + message.header.width / 2,
                     message.header.top + message.header.height / 2};

  sim::World world;
  ExitHooks hooks;
  bool gone = false;
  const win32::HWND hwnd =
      world.create_window({.pid = kPid,
                           .title = u"MapleStory",
                           .rect = {0, 0, 1920, 1080},
                           .painter = [&](sim::Surface& s) {
                             if (gone) {
                               s.fill(testing::kGameScene);
                             } else {
                               std::memcpy(s.bgra.data(), game.bgra.data(), game.bgra.size());
                             }
                           }});
  world.set_foreground(hwnd);
  Desktop desktop(world.loader(), hooks);
  const WindowIdentity id{hwnd.value, kPid};
  CloseReopen worker(desktop, Target(id, {100, 1000}, {0, 0, 1920, 1080}), {button, sold},
                     {17, 18, 88});
  worker.confirm_header = header;
  worker.confirm_sample = desktop.patch(header);
  if (!store_shown) {
    gone = true;
    world.invalidate(hwnd);
  }
  worker.closing_ui_visible();  // the first check also makes the capture surface
  for (auto _ : state) benchmark::DoNotOptimize(worker.closing_ui_visible());
  worker.release_capture();
}
// 1: the store still shows (the first patch matches); 0: gone (all three compared).
BENCHMARK(BM_ClosingUiVisible)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The worker's own share: the same check (the store gone, every patch compared) on a desktop whose
// surface read is a plain black frame.
void BM_ClosingUiVisibleOwnWork(benchmark::State& state) {
  testing::FakeClock clock;
  testing::StillDesktop desktop;
  const Point button{1249, 686};
  const Point sold{1249, 620};
  CloseReopen worker(
      desktop, Target(testing::StillDesktop::kGame, {300, 400}, testing::StillDesktop::kGameRect),
      {button, sold}, {17, 18, 88}, clock.as_clock());
  worker.confirm_header = Point{1000, 500};
  worker.confirm_sample = PatchSample(48, Rgb{240, 240, 240});
  worker.closing_ui_visible();
  for (auto _ : state) benchmark::DoNotOptimize(worker.closing_ui_visible());
  worker.release_capture();
}
BENCHMARK(BM_ClosingUiVisibleOwnWork)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varn
