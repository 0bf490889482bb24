// The call log, failure injection, hooks, last-error capture, system messages and the loader of
// the simulated desktop.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/error.h"
#include "platform/sim/world.h"

namespace varn::sim {
namespace {

using win32::HWND;

class WorldCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    game = world.create_window({.pid = 100, .rect = {0, 0, 800, 600}});
    world.set_foreground(game);
    world.clear_calls();
  }

  World world;
  win32::User32& user32 = world.user32();
  win32::Gdi32& gdi = world.gdi32();
  HWND game;
};

TEST_F(WorldCalls, LogKeepsArgumentsAndResults) {
  win32::RECT r{};
  user32.GetWindowRect(game, &r);
  user32.WindowFromPoint({3, 7});
  user32.GetWindowRect(HWND{}, nullptr);
  const auto calls = world.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].function, "GetWindowRect");
  EXPECT_EQ(calls[0].args, (std::vector<std::int64_t>{static_cast<std::int64_t>(game.value), 1}));
  EXPECT_EQ(calls[0].result, 1);
  EXPECT_EQ(calls[1].args, (std::vector<std::int64_t>{3, 7}));
  EXPECT_EQ(calls[1].result, static_cast<std::int64_t>(game.value));
  EXPECT_EQ(calls[2].text(), "GetWindowRect(0, 0) -> 0");
  EXPECT_EQ(calls[2].thread, std::this_thread::get_id());
  EXPECT_LT(calls[0].index, calls[1].index);
  EXPECT_EQ(world.call_count("GetWindowRect"), 2u);

  world.set_call_log_limit(1);
  EXPECT_EQ(world.calls().size(), 1u);
  EXPECT_EQ(world.call_count("GetWindowRect"), 2u) << "counts outlive the trimmed log";
}

TEST_F(WorldCalls, FailureInjectionByResultLastErrorCountAndSkip) {
  world.fail("SetCursorPos", {.result = 0, .last_error = 5, .count = 2, .skip = 1});
  world.set_last_error(0);
  const win32::BOOL results[] = {user32.SetCursorPos(1, 1), user32.SetCursorPos(2, 2),
                                 user32.SetCursorPos(3, 3), user32.SetCursorPos(4, 4)};
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 0);
  EXPECT_EQ(results[2], 0);
  EXPECT_EQ(results[3], 1);
  EXPECT_EQ(world.cursor(), (win32::POINT{4, 4})) << "a failed call changes nothing";
  const auto calls = world.calls("SetCursorPos");
  EXPECT_FALSE(calls[0].injected);
  EXPECT_TRUE(calls[1].injected);

  // A failure without an error value leaves the thread's value as it was.
  world.fail("GetCursorPos", {.result = 0});
  user32.set_last_error(0);
  win32::POINT p{};
  EXPECT_EQ(user32.GetCursorPos(&p), 0);
  EXPECT_EQ(user32.last_error(), 0u);

  // Handle results, and HGDI_ERROR from -1; count -1 lasts until cleared.
  world.fail("GetForegroundWindow", {.result = 0, .count = -1});
  EXPECT_EQ(user32.GetForegroundWindow(), HWND{});
  EXPECT_EQ(user32.GetForegroundWindow(), HWND{});
  world.clear_failures();
  EXPECT_EQ(user32.GetForegroundWindow(), game);
  world.fail("SelectObject", {.result = -1});
  EXPECT_EQ(gdi.SelectObject(win32::HDC{}, win32::HGDIOBJ{}), win32::HGDI_ERROR);
}

TEST_F(WorldCalls, HooksChangeTheWorldBetweenCalls) {
  // The game loses focus right after the first foreground query.
  const HWND other = world.create_window({.pid = 200, .rect = {0, 0, 10, 10}});
  int seen = 0;
  const HookId id = world.after("GetForegroundWindow", [&](const Call& c) {
    EXPECT_EQ(c.result, static_cast<std::int64_t>(game.value));
    world.set_foreground(other);
    ++seen;
  });
  EXPECT_EQ(user32.GetForegroundWindow(), game);
  world.remove_hook(id);
  EXPECT_EQ(user32.GetForegroundWindow(), other);
  EXPECT_EQ(seen, 1);

  // A before-hook runs ahead of the call and may inject its failure.
  world.before("", [&](const Call& c) {
    if (c.function == "IsWindow") world.fail("IsWindow", {.result = 0});
  });
  EXPECT_EQ(user32.IsWindow(game), 0);
}

TEST_F(WorldCalls, LastErrorBelongsToTheCallingThread) {
  user32.set_last_error(0);
  EXPECT_EQ(user32.GetWindowRect(HWND{0x99990}, nullptr), 0);
  EXPECT_EQ(user32.last_error(), win32::ERROR_INVALID_WINDOW_HANDLE);
  win32::DWORD other_thread = 1;
  std::thread([&] { other_thread = user32.last_error(); }).join();
  EXPECT_EQ(other_thread, 0u);
  // A successful call leaves the value alone, as in Windows.
  user32.IsWindow(game);
  EXPECT_EQ(user32.last_error(), win32::ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(world.calls("SetLastError").size(), 1u);
}

TEST_F(WorldCalls, SystemMessages) {
  EXPECT_EQ(user32.system_message(5), "Access is denied.\r\n");
  EXPECT_EQ(user32.system_message(424242), "");
  world.set_system_message(424242, "Made up.\r\n");
  EXPECT_EQ(gdi.system_message(424242), "Made up.\r\n");
}

TEST_F(WorldCalls, LoaderFailsNamingTheLibraryOrFunction) {
  win32::Loader& loader = world.loader();
  EXPECT_NE(loader.load_user32(), nullptr);

  world.fail_load("winmm");
  try {
    loader.load_winmm();
    FAIL() << "no error";
  } catch (const win32::MissingFunction&) {
    FAIL() << "a missing library is not a missing function";
  } catch (const OsError& e) {
    EXPECT_STREQ(e.what(), "Cannot load the Windows library winmm.dll.");
  }
  EXPECT_NE(loader.load_winmm(), nullptr) << "the next load tries again";
  EXPECT_EQ(world.load_attempts("winmm"), 2);
  EXPECT_EQ(world.load_count("winmm"), 1);

  world.remove_function("psapi", "GetProcessMemoryInfo");
  try {
    loader.load_kernel32();
    FAIL() << "no error";
  } catch (const win32::MissingFunction& e) {
    EXPECT_STREQ(e.what(), "The Windows library psapi.dll has no function GetProcessMemoryInfo.");
  }
  EXPECT_EQ(world.load_count("psapi"), 1) << "the library itself was opened";
  world.restore_function("psapi", "GetProcessMemoryInfo");
  EXPECT_NE(loader.load_kernel32(), nullptr);

  world.fail_load("gdi32", -1);
  EXPECT_THROW(loader.load_gdi32(), OsError);
  EXPECT_THROW(loader.load_gdi32(), OsError);
  world.fail_load("gdi32", 0);
  EXPECT_NE(loader.load_gdi32(), nullptr);
}

TEST(DefaultWorld, SystemLoaderServesIt) {
  World& world = default_world();
  const auto user32 = win32::system_loader().load_user32();
  const HWND w = world.create_window({.pid = 9, .rect = {0, 0, 1, 1}});
  EXPECT_EQ(user32->IsWindow(w), 1);
  world.close_window(w);
}

}  // namespace
}  // namespace varn::sim
