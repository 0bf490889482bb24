// winmm timer periods and the kernel32/psapi/user32 process queries of the simulated desktop.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/world.h"

namespace varn::sim {
namespace {

using win32::HANDLE;

TEST(WorldTimer, PeriodRequestsAreCountedAndMatched) {
  World world;
  win32::Winmm& winmm = world.winmm();
  EXPECT_EQ(winmm.timeEndPeriod(1), win32::TIMERR_NOCANDO) << "no request to end";
  EXPECT_EQ(winmm.timeBeginPeriod(1), win32::TIMERR_NOERROR);
  EXPECT_EQ(winmm.timeBeginPeriod(1), win32::TIMERR_NOERROR);
  EXPECT_EQ(world.timer_requests(1), 2);
  EXPECT_EQ(winmm.timeEndPeriod(1), win32::TIMERR_NOERROR);
  EXPECT_EQ(world.timer_requests(1), 1);
  EXPECT_EQ(winmm.timeBeginPeriod(0), win32::TIMERR_NOCANDO);
  world.fail("timeEndPeriod", {.result = win32::TIMERR_NOCANDO});
  EXPECT_EQ(winmm.timeEndPeriod(1), win32::TIMERR_NOCANDO);
  EXPECT_EQ(world.timer_requests(1), 1) << "an injected refusal ends nothing";
}

TEST(WorldProcesses, OwnProcessIsThisMachinesProcess) {
  World world;
  win32::Kernel32& k = world.kernel32();
  const HANDLE self = k.GetCurrentProcess();
  EXPECT_EQ(self, win32::CURRENT_PROCESS);

  win32::ProcessMemoryCounters c;
  std::memset(&c, 0, sizeof c);
  c.cb = sizeof c;
  ASSERT_EQ(k.GetProcessMemoryInfo(self, &c, c.cb), 1);
  EXPECT_GT(c.rss, 0u);
  EXPECT_GE(c.peak, c.rss);
  EXPECT_GT(c.private_usage, 0u);

  win32::MemoryStatus m;
  std::memset(&m, 0, sizeof m);
  EXPECT_EQ(k.GlobalMemoryStatusEx(&m), 0) << "the length must be set";
  m.length = sizeof m;
  ASSERT_EQ(k.GlobalMemoryStatusEx(&m), 1);
  EXPECT_GT(m.total, 0u);
  EXPECT_LE(m.available, m.total);

  win32::DWORD handles = 0;
  ASSERT_EQ(k.GetProcessHandleCount(self, &handles), 1);
  EXPECT_GT(handles, 0u);
  const HANDLE opened = k.OpenProcess(win32::SYNCHRONIZE, 0, world.self_pid());
  ASSERT_TRUE(opened);
  win32::DWORD with_one_more = 0;
  k.GetProcessHandleCount(self, &with_one_more);
  EXPECT_EQ(with_one_more, handles + 1) << "an open process handle counts";
  EXPECT_EQ(k.CloseHandle(opened), 1);
  EXPECT_EQ(world.open_kernel_handles(), 0u);
}

TEST(WorldProcesses, LivenessOfOtherProcesses) {
  World world;
  win32::Kernel32& k = world.kernel32();
  world.set_process(500, {.running = true});
  world.set_process(501, {.running = false});
  world.set_process(502, {.running = true, .refuse_access = true});
  struct Case {
    win32::DWORD pid;
    bool opens;
    win32::DWORD error;  // of OpenProcess when it fails
    win32::DWORD wait;   // of WaitForSingleObject(h, 0) when it opens
  } cases[] = {
      {500, true, 0, win32::WAIT_TIMEOUT},
      {501, true, 0, win32::WAIT_OBJECT_0},  // exited, its object still held
      {502, false, win32::ERROR_ACCESS_DENIED, 0},
      {503, false, win32::ERROR_INVALID_PARAMETER, 0},  // names no process
      {0, false, win32::ERROR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pid);
    k.set_last_error(0);
    const HANDLE h = k.OpenProcess(win32::SYNCHRONIZE, 0, c.pid);
    ASSERT_EQ(static_cast<bool>(h), c.opens);
    if (!c.opens) {
      EXPECT_EQ(k.last_error(), c.error);
      continue;
    }
    EXPECT_EQ(k.WaitForSingleObject(h, 0), c.wait);
    EXPECT_EQ(k.CloseHandle(h), 1);
  }
  // Owners of windows run; a process that leaves the model has ended.
  const win32::HWND w = world.create_window({.pid = 600, .rect = {0, 0, 1, 1}});
  const HANDLE h = k.OpenProcess(win32::SYNCHRONIZE, 0, 600);
  EXPECT_EQ(k.WaitForSingleObject(h, 0), win32::WAIT_TIMEOUT);
  world.close_window(w);
  EXPECT_EQ(k.WaitForSingleObject(h, 0), win32::WAIT_OBJECT_0);
  k.CloseHandle(h);
  EXPECT_EQ(k.CloseHandle(h), 0);
  EXPECT_EQ(world.misuses(), (std::vector<std::string>{"CloseHandle closed a handle twice."}));
  EXPECT_EQ(k.WaitForSingleObject(h, 0), win32::WAIT_FAILED);
}

TEST(WorldProcesses, GuiResourcesCountLiveGdiObjectsAndDpiAwareness) {
  World world;
  win32::User32& user32 = world.user32();
  const HANDLE self = world.kernel32().GetCurrentProcess();
  EXPECT_EQ(user32.GetGuiResources(self, win32::GR_GDIOBJECTS), 0u);
  const win32::HDC screen = user32.GetDC(win32::HWND{});
  const win32::HBITMAP b = world.gdi32().CreateCompatibleBitmap(screen, 2, 2);
  EXPECT_EQ(user32.GetGuiResources(self, win32::GR_GDIOBJECTS), 2u);
  world.gdi32().DeleteObject(b);
  user32.ReleaseDC(win32::HWND{}, screen);
  EXPECT_EQ(user32.GetGuiResources(self, win32::GR_GDIOBJECTS), 0u);

  EXPECT_FALSE(world.dpi_aware());
  EXPECT_EQ(user32.SetProcessDPIAware(), 1);
  EXPECT_TRUE(world.dpi_aware());
}

}  // namespace
}  // namespace varn::sim
