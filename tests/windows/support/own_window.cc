#include "support/own_window.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>

#include "support/stand_in.h"

namespace varn::testing {
namespace {

const wchar_t* window_class() {
  static const wchar_t* const name = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = ::DefWindowProcW;
    c.hInstance = ::GetModuleHandleW(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    c.lpszClassName = L"VarnloTestWindow";
    if (::RegisterClassW(&c) == 0) throw std::runtime_error("RegisterClassW failed");
    return c.lpszClassName;
  }();
  return name;
}

}  // namespace

OwnWindow::OwnWindow(WindowRect r, const std::wstring& title, Kind kind) {
  const DWORD ex_style =
      kind == kTopmostNoActivate ? WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW : 0;
  HWND hwnd =
      ::CreateWindowExW(ex_style, window_class(), title.c_str(), WS_POPUP, r.left, r.top, r.width(),
                        r.height(), nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) throw std::runtime_error("CreateWindowExW failed");
  handle_ = reinterpret_cast<std::uintptr_t>(hwnd);
  alive_ = true;
  if (kind == kTopmostNoActivate) {
    ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  } else {
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
  }
  ::UpdateWindow(hwnd);
  pump_messages();
}

WindowIdentity OwnWindow::identity() const {
  return {handle_, static_cast<std::uint32_t>(::GetCurrentProcessId())};
}

void OwnWindow::destroy() {
  if (!alive_) return;
  ::DestroyWindow(reinterpret_cast<HWND>(handle_));
  alive_ = false;
  pump_messages();
}

}  // namespace varn::testing
