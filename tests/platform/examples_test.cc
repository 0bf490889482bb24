// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs. The simulated
// world's example binds a Desktop, so it stands in tests/desktop/examples_test.cc.
#include <memory>
#include <string>

#include "platform/win32/bindings.h"
#include "platform/win32/types.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void bindings_example(int x, int y, std::string& detail) {
  // example: platform/win32/bindings.h
  win32::Loader& loader = win32::system_loader();   // or world.loader() in a test
  std::shared_ptr<win32::User32> user32 = loader.load_user32();  // OsError if missing
  user32->set_last_error(0);                       // clear before a call whose error we read
  if (user32->SetCursorPos(x, y) == 0) detail = user32->system_message(user32->last_error());
  win32::HWND front = user32->GetForegroundWindow();
  // end example
  (void)front;
}

[[maybe_unused]] void types_example(win32::User32& user32, win32::HWND hwnd) {
  // example: platform/win32/types.h
  win32::Input down = win32::make_mouse_input(win32::MOUSEEVENTF_LEFTDOWN);
  user32.SendInput(1, &down, sizeof(win32::Input));          // size is 40
  win32::RECT r{};
  if (user32.GetWindowRect(hwnd, &r) == 0) return;
  // end example
}
// clang-format on
}  // namespace
}  // namespace varn
