// detect_sale_dialog on a full-HD game frame, the size the relisting loop reads on each TO SELL
// step and from its input guard before each key press. Goal: at most 3 ms a call.
#include <benchmark/benchmark.h>

#include "automations/sale_dialog.h"
#include "support/automations/sale_dialog_painter.h"

namespace varn {
namespace {

void BM_DetectSaleDialog(benchmark::State& state) {
  ScreenFrame frame = testing::game_frame(1920, 1080);
  testing::paint_sale_dialog(
      frame, {.origin = {820, 460}, .scale = 1.5, .quantity = "100", .price = "2500000"});
  for (auto _ : state) benchmark::DoNotOptimize(detect_sale_dialog(frame));
}
BENCHMARK(BM_DetectSaleDialog)->Unit(benchmark::kMicrosecond);

// The loop's waiting steps: no dialog yet, the whole frame scanned without a candidate.
void BM_DetectSaleDialogAbsent(benchmark::State& state) {
  const ScreenFrame frame = testing::game_frame(1920, 1080);
  for (auto _ : state) {
    try {
      detect_sale_dialog(frame);
    } catch (const std::exception& e) {
      benchmark::DoNotOptimize(e.what());
    }
  }
}
BENCHMARK(BM_DetectSaleDialogAbsent)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varn
