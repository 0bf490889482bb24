// Cost of the desktop's screen captures on the simulated desktop: one-shot `region`, whole-window
// `frame`, and a closure-capture read for comparison, at the patch size, a dialog-sized area, a
// full-HD window and the largest accepted capture. Each benchmark also reports the bytes and
// allocations one capture makes (the frame's own buffer included, and whatever the simulated
// desktop allocates to serve the calls), counted by replacing the global operator new.
//
//   cmake --preset bench && cmake --build --preset bench && build/bench/desktop_capture_benchmark
//
// `frame` is not measured at 111 × 19: dialog detection refuses windows below 100 × 100.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "desktop/desktop.h"
#include "desktop/exit_hooks.h"
#include "platform/sim/world.h"

namespace {

std::atomic<std::size_t> g_bytes{0};
std::atomic<std::size_t> g_allocations{0};

void* counted_alloc(std::size_t size) {
  g_bytes.fetch_add(size, std::memory_order_relaxed);
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace varn {
namespace {

// A game window of `width` × `height` at the screen's top-left, in front, on a screen large
// enough for the largest capture.
struct Scene {
  sim::World world;
  ExitHooks hooks;
  win32::HWND game;
  WindowIdentity id;
  Desktop desktop;

  Scene(int width, int height)
      : game(make_game(world, width, height)), id{game.value, 42}, desktop(world.loader(), hooks) {
    world.set_call_log_limit(16);
  }

  static win32::HWND make_game(sim::World& world, int width, int height) {
    world.set_screen({0, 0, 4096, 2304});
    const win32::HWND game = world.create_window(
        {.pid = 42, .rect = {0, 0, width, height}, .painter = [](sim::Surface& s) {
           for (int y = 0; y < s.height; ++y) {
             for (int x = 0; x < s.width; ++x) s.set(x, y, {x & 255, y & 255, 7});
           }
         }});
    world.set_foreground(game);
    return game;
  }
};

template <class Capture>
void measure(benchmark::State& state, Capture&& capture) {
  const auto width = static_cast<std::size_t>(state.range(0));
  const auto height = static_cast<std::size_t>(state.range(1));
  capture();  // paints the window once, outside the measurement
  const std::size_t bytes_before = g_bytes.load();
  const std::size_t allocations_before = g_allocations.load();
  for (auto _ : state) {
    ScreenFrame f = capture();
    benchmark::DoNotOptimize(f.bgra.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes_per_capture"] = double(g_bytes.load() - bytes_before) / n;
  state.counters["allocations_per_capture"] = double(g_allocations.load() - allocations_before) / n;
  state.counters["frame_bytes"] = double(width * height * 4);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * width * height * 4));
}

void BM_Region(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(4096, 2304);
  measure(state, [&] { return scene.desktop.region(0, 0, w, h); });
}

void BM_Frame(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  measure(state, [&] { return scene.desktop.frame(scene.id); });
}

void BM_ClosureRead(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(4096, 2304);
  auto capture = scene.desktop.closure_capture(0, 0, w, h);
  measure(state, [&] { return capture->read(); });
  capture->close();
}

BENCHMARK(BM_Region)->Args({111, 19})->Args({512, 256})->Args({1920, 1080})->Args({4096, 2304});
BENCHMARK(BM_Frame)->Args({512, 256})->Args({1920, 1080})->Args({4096, 2304});
BENCHMARK(BM_ClosureRead)
    ->Args({111, 19})
    ->Args({512, 256})
    ->Args({1920, 1080})
    ->Args({4096, 2304});

}  // namespace
}  // namespace varn
