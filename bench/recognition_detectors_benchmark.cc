// The recognisers on whole game-window captures: the panel scan, the shop-dialog detection and
// the own-store detection, on frames that are empty, hold one dialog or store, or are crowded
// with look-alikes (blue panels with white marks, orange boxes with green marks and cream
// marks). Goal at 1920 x 1080: each detector at most 2 ms, at most 1 ms when nothing is there.
//
//   cmake --preset bench && cmake --build --preset bench
//   build/bench/bench/recognition_detectors_benchmark
#include <benchmark/benchmark.h>

#include <cstdint>

#include "recognition/dialog_panels.h"
#include "recognition/feature_tables.h"
#include "recognition/owner_store.h"
#include "recognition/shop_dialog.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"

namespace {

using namespace varn;
using namespace varn::reference;

enum Scene { kEmpty, kOne, kDecoys };

class Lcg {
 public:
  int below(int n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_ = 2024;
};

// A game-like backdrop: dark tiles in a few shades.
ScreenFrame backdrop(int width, int height) {
  ScreenFrame f = blank_frame(width, height, {34, 30, 42});
  Lcg rng;
  for (int y = 0; y < height; y += 64) {
    for (int x = 0; x < width; x += 64) {
      const int shade = 30 + rng.below(30);
      fill(f, {x, y, 64, 64}, {shade, shade - 4, shade + 8});
    }
  }
  return f;
}

void add_decoys(ScreenFrame& f) {
  Lcg rng;
  const int across = f.width / 640;
  const int down = f.height / 280;
  for (int row = 0; row < down; ++row) {
    for (int col = 0; col < across; ++col) {
      const int x = col * 640 + 20, y = row * 280 + 20;
      if ((row + col) % 2 == 0) {
        // A dialog-sized blue panel with white marks where headers go.
        fill(f, {x, y, 518, 130}, kPanelBlue);
        for (int i = 0; i < 300; ++i) {
          fill(f, {x + 20 + rng.below(420), y + 25 + rng.below(40), 1 + rng.below(4), 2},
               kTextWhite);
        }
        fill(f, {x + 340, y + 170, 57, 26}, kButtonOrange);
      } else {
        // Orange boxes with green marks above and cream marks around.
        for (int k = 0; k < 3; ++k) {
          const int bx = x + 40 + k * 180, by = y + 150;
          fill(f, {bx, by, 98 + k, 19}, kButtonOrange);
          fill(f, {bx + 2, by - 62, 12, 12}, kCoinGreen);
          for (int i = 0; i < 60; ++i) {
            fill(f, {bx + rng.below(90), by - 70 + rng.below(90), 1, 1}, kLabelCream);
          }
        }
      }
    }
  }
}

ScreenFrame scene(int width, int height, Scene what, bool store) {
  ScreenFrame f = backdrop(width, height);
  if (what == kDecoys) add_decoys(f);
  if (what != kEmpty) {
    const Point at{width / 2 + 17, height / 2 + 13};
    if (store) {
      render_owner_store(OwnerStore::kFirst, 1.0, at, f);
    } else {
      render_shop_dialog(ShopDialog::kName, 1.0, at, f);
    }
  }
  return f;
}

void args(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{4096, 2304}}) {
    for (int s : {kEmpty, kOne, kDecoys}) b->Args({w, h, s});
  }
  b->Unit(benchmark::kMicrosecond);
}

void BM_DialogPanels(benchmark::State& state) {
  const ScreenFrame f = scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<Scene>(state.range(2)), false);
  for (auto _ : state) benchmark::DoNotOptimize(dialog_panels(f));
}
BENCHMARK(BM_DialogPanels)->Apply(args);

void BM_DetectShopDialog(benchmark::State& state) {
  load_feature_tables();
  const ScreenFrame f = scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<Scene>(state.range(2)), false);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(detect_shop_dialog(f));
    } catch (const NoUniqueShopDialog&) {
    }
  }
}
BENCHMARK(BM_DetectShopDialog)->Apply(args);

void BM_DetectOwnerStore(benchmark::State& state) {
  load_feature_tables();
  const ScreenFrame f = scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<Scene>(state.range(2)), true);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(detect_owner_store(f));
    } catch (const NoUniqueOwnerStore&) {
    }
  }
}
BENCHMARK(BM_DetectOwnerStore)->Apply(args);

}  // namespace
