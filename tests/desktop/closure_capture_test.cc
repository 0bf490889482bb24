// WindowsClosureCapture, on the simulated desktop.
#include "desktop/closure_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/error.h"
#include "desktop/desktop.h"
#include "support/desktop/sim_desktop.h"

namespace varn {
namespace {

using testing::error_of;
using testing::SimDesktop;

// Runs `action` on a thread of its own and returns the OsError sentence it met.
std::string os_error_on_other_thread(const std::function<void()>& action) {
  std::string error = "(no error)";
  std::thread([&] { error = error_of<OsError>(action); }).join();
  return error;
}

TEST(ClosureCapture, ChecksTheSizeBeforeAnyGdiCall) {
  SimDesktop sim;
  for (auto [w, h] : {std::pair{0, 10}, {4097, 10}, {10, 0}, {10, 2305}}) {
    EXPECT_EQ(error_of<ValueError>([&] { sim.desktop.closure_capture(0, 0, w, h); }),
              "Unsupported capture region.");
  }
  EXPECT_EQ(sim.world.calls().size(), 0u);
  for (auto [w, h] : {std::pair{1, 1}, {4096, 2304}}) {
    auto capture = sim.desktop.closure_capture(-40, -3, w, h);  // left and top are not checked
    EXPECT_EQ(capture->read().bgra.size(), std::size_t(w) * h * 4);
    capture->close();
  }
  sim.expect_clean_gdi();
}

TEST(ClosureCapture, ReadsFreshIndependentFramesWithOneCopyAndOneFlush) {
  SimDesktop sim;
  sim.world.set_painter(sim.game, testing::paint_positions);
  auto capture = sim.desktop.closure_capture(90, 40, 30, 20);
  EXPECT_EQ(sim.call_names(), (std::vector<std::string>{"GetDC", "CreateCompatibleDC",
                                                        "CreateDIBSection", "SelectObject"}));
  const sim::Call dib = sim.world.calls("CreateDIBSection").at(0);
  EXPECT_EQ(dib.args.at(2), 0);  // DIB_RGB_COLORS

  sim.world.clear_calls();
  const ScreenFrame first = capture->read();
  EXPECT_EQ(sim.call_names(), (std::vector<std::string>{"BitBlt", "GdiFlush"}));
  const sim::Call blit = sim.world.calls("BitBlt").at(0);
  EXPECT_EQ(std::vector<std::int64_t>(blit.args.begin() + 1, blit.args.end()),
            (std::vector<std::int64_t>{0, 0, 30, 20, blit.args.at(5), 90, 40, 13369376}));
  EXPECT_EQ(first.width, 30);
  EXPECT_EQ(first.height, 20);
  testing::expect_shows(sim.world, first, 90, 40);  // the top row first
  EXPECT_EQ(first.pixel(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(first.pixel(11, 12), testing::position_colour(1, 2));

  // The game repaints: the next read sees it (the flush made GDI's writes land), the first
  // frame keeps its bytes.
  const ScreenFrame kept = first;
  sim.world.set_painter(sim.game, [](sim::Surface& s) { s.fill({1, 2, 3}); });
  const ScreenFrame second = capture->read();
  EXPECT_EQ(second.pixel(10, 10), (Rgb{1, 2, 3}));
  EXPECT_EQ(second.pixel(0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(first, kept);

  capture->close();
  sim.expect_clean_gdi();
}

TEST(ClosureCapture, StaysOnItsCreatingThread) {
  SimDesktop sim;
  auto capture = sim.desktop.closure_capture(100, 50, 8, 8);
  EXPECT_EQ(os_error_on_other_thread([&] { capture->read(); }),
            "Closure capture must stay on its creating thread.");
  EXPECT_EQ(os_error_on_other_thread([&] { capture->close(); }),
            "Closure capture must close on its creating thread.");
  EXPECT_EQ(capture->read().pixel(0, 0), (Rgb{20, 40, 60}));  // still open and usable here
  capture->close();
  EXPECT_EQ(os_error_on_other_thread([&] { capture->close(); }), "(no error)");
  sim.expect_clean_gdi();  // no DC released on a thread that did not get it
}

TEST(ClosureCapture, DestroyedOpenOnAnotherThreadReportsItsLeak) {
  SimDesktop sim;
  auto capture = sim.desktop.closure_capture(100, 50, 8, 8);
  sim.world.clear_calls();
  std::thread([open = std::move(capture)]() mutable { open.reset(); }).join();
  EXPECT_EQ(sim.call_names(), std::vector<std::string>{});  // nothing released on that thread
  EXPECT_EQ(sim.world.live_dcs(), 2u);
  EXPECT_EQ(sim.world.live_objects(), 1u);
  EXPECT_EQ(sim.world.misuses(),
            std::vector<std::string>{
                "A closure capture was destroyed open on another thread than the one that made "
                "it; its device contexts and bitmap stay until the program ends."});
}

TEST(ClosureCapture, ClosesOnceAndRefusesReadsAfterwards) {
  SimDesktop sim;
  auto capture = sim.desktop.closure_capture(0, 0, 8, 8);
  sim.world.clear_calls();
  capture->close();
  capture->close();
  EXPECT_EQ(sim.call_names(),
            (std::vector<std::string>{"SelectObject", "DeleteObject", "DeleteDC", "ReleaseDC"}));
  EXPECT_EQ(error_of<OsError>([&] { capture->read(); }), "Closure capture is closed.");
  sim.expect_clean_gdi();
}

TEST(ClosureCapture, AFailedReadClosesTheSurface) {
  struct Case {
    const char* function;
    std::string error;
  };
  for (const Case& c : {Case{"BitBlt", "Cannot read the visible game screen."},
                        Case{"GdiFlush", "Cannot synchronize closure capture."}}) {
    SimDesktop sim;
    auto capture = sim.desktop.closure_capture(0, 0, 8, 8);
    sim.world.fail(c.function, {.result = 0});
    EXPECT_EQ(error_of<OsError>([&] { capture->read(); }), c.error);
    sim.expect_clean_gdi();
    EXPECT_EQ(error_of<OsError>([&] { capture->read(); }), "Closure capture is closed.");
  }

  // An error of another kind closes the surface too, and passes on unchanged.
  SimDesktop sim;
  auto capture = sim.desktop.closure_capture(0, 0, 8, 8);
  sim.world.before("GdiFlush", [](const sim::Call&) { throw std::logic_error("flush broke"); });
  EXPECT_EQ(error_of<std::logic_error>([&] { capture->read(); }), "flush broke");
  EXPECT_TRUE(static_cast<WindowsClosureCapture&>(*capture).closed());
  sim.expect_clean_gdi();
}

TEST(ClosureCapture, AFailedConstructionReleasesWhatItMade) {
  struct Case {
    const char* name;
    std::function<void(sim::World&)> inject;
    std::string error;
  };
  const Case cases[] = {
      {"no screen DC", [](sim::World& w) { w.fail("GetDC", {.result = 0}); },
       "Cannot capture the visible game window."},
      {"no memory DC", [](sim::World& w) { w.fail("CreateCompatibleDC", {.result = 0}); },
       "Cannot allocate a game capture."},
      {"no section", [](sim::World& w) { w.fail("CreateDIBSection", {.result = 0}); },
       "Cannot allocate closure capture pixels."},
      {"a section without pixels", [](sim::World& w) { w.omit_dib_bits(); },
       "Cannot allocate closure capture pixels."},
      {"select refused", [](sim::World& w) { w.fail("SelectObject", {.result = 0}); },
       "Cannot select closure capture bitmap."},
      {"select error", [](sim::World& w) { w.fail("SelectObject", {.result = -1}); },
       "Cannot select closure capture bitmap."},
  };
  for (const Case& c : cases) {
    SimDesktop sim;
    c.inject(sim.world);
    EXPECT_EQ(error_of<OsError>([&] { sim.desktop.closure_capture(0, 0, 8, 8); }), c.error)
        << c.name;
    sim.expect_clean_gdi();
    EXPECT_LE(sim.world.call_count("SelectObject"), 1u) << c.name;  // nothing selected back
  }
}

TEST(ClosureCapture, DestroyingAnOpenCaptureClosesIt) {
  SimDesktop sim;
  { auto capture = sim.desktop.closure_capture(0, 0, 8, 8); }
  sim.expect_clean_gdi();
}

}  // namespace
}  // namespace varn
