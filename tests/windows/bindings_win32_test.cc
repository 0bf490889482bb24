// The real bindings on the system's own libraries: every call's last-error value is saved right
// after it, per thread; the system's message texts; and the kernel32 and psapi functions the
// health monitor's resource metrics and liveness test rest on.
#include <thread>

#include <gtest/gtest.h>

#include "core/unicode.h"
#include "platform/win32/bindings.h"
#include "support/stand_in.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>  // after our headers; the real constants are used by name below

namespace varn {
namespace {

namespace w = win32;

TEST(Win32Bindings, LastErrorIsSavedRightAfterEachCallForItsThread) {
  std::shared_ptr<w::User32> user32 = w::system_loader().load_user32();
  w::RECT r{};
  user32->set_last_error(0);
  ASSERT_EQ(user32->GetWindowRect(w::HWND{0xDEAD0}, &r), 0);
  // Another system call changes the thread's value; the saved one is the failed call's.
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(user32->last_error(), static_cast<w::DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  w::DWORD on_other_thread = 1;
  std::thread([&] {
    user32->set_last_error(0);
    user32->GetForegroundWindow();
    on_other_thread = user32->last_error();
  }).join();
  EXPECT_EQ(on_other_thread, 0u);
  EXPECT_EQ(user32->last_error(), static_cast<w::DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  user32->set_last_error(0);
  EXPECT_EQ(user32->last_error(), 0u);
  EXPECT_EQ(::GetLastError(), 0u);
}

TEST(Win32Bindings, SystemMessagesComeFromTheMessageTable) {
  std::shared_ptr<w::Gdi32> gdi32 = w::system_loader().load_gdi32();
  const std::string text = gdi32->system_message(ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(trim_white_space_utf8(text).value_or("").empty()) << text;
  EXPECT_EQ(gdi32->system_message(0x3FFFFFFF), "");
}

TEST(Win32Bindings, ResourceMetricsOfTheProgramAndTheMachine) {
  std::shared_ptr<w::Kernel32> kernel32 = w::system_loader().load_kernel32();
  const w::HANDLE self = kernel32->GetCurrentProcess();
  EXPECT_EQ(self, w::CURRENT_PROCESS);

  w::ProcessMemoryCounters counters{};
  counters.cb = sizeof counters;
  ASSERT_NE(kernel32->GetProcessMemoryInfo(self, &counters, counters.cb), 0);
  EXPECT_GT(counters.rss, 0u);
  EXPECT_GE(counters.peak, counters.rss);

  w::MemoryStatus memory{};
  memory.length = sizeof memory;
  ASSERT_NE(kernel32->GlobalMemoryStatusEx(&memory), 0);
  EXPECT_GT(memory.total, 0u);
  EXPECT_LE(memory.available, memory.total);

  w::DWORD handles = 0xFFFFFFFF;
  ASSERT_NE(kernel32->GetProcessHandleCount(self, &handles), 0);
  EXPECT_NE(handles, 0xFFFFFFFFu);  // Wine counts 0; Windows the real number
}

TEST(Win32Bindings, ProcessLivenessFromOpenAndWait) {
  std::shared_ptr<w::Kernel32> kernel32 = w::system_loader().load_kernel32();
  testing::StandIn game;
  const w::HANDLE process =
      kernel32->OpenProcess(static_cast<w::DWORD>(SYNCHRONIZE), 0, game.pid());
  ASSERT_TRUE(process);
  EXPECT_EQ(kernel32->WaitForSingleObject(process, 0), static_cast<w::DWORD>(WAIT_TIMEOUT));
  game.close();
  // Ended, though this handle still holds its process object.
  EXPECT_EQ(kernel32->WaitForSingleObject(process, 0), static_cast<w::DWORD>(WAIT_OBJECT_0));
  EXPECT_NE(kernel32->CloseHandle(process), 0);

  // Process ids are multiples of 4; this one names no process.
  EXPECT_FALSE(kernel32->OpenProcess(static_cast<w::DWORD>(SYNCHRONIZE), 0, 0x7FFFFFF0));
  EXPECT_EQ(kernel32->last_error(), static_cast<w::DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Win32Bindings, TimerResolutionRequestsAreAcceptedAndGivenBack) {
  std::shared_ptr<w::Winmm> winmm = w::system_loader().load_winmm();
  EXPECT_EQ(winmm->timeBeginPeriod(1), w::TIMERR_NOERROR);
  EXPECT_EQ(winmm->timeEndPeriod(1), w::TIMERR_NOERROR);
}

}  // namespace
}  // namespace varn
