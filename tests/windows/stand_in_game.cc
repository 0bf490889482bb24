// The stand-in game: a Win32 program with one top-level window that plays MapleStory's window for
// the Win32 tests. It records every left-button, key and character message it receives into the
// tests' shared record, and paints one of two parts (support/stand_in_protocol.h): a fixed layout
// of blocks with a child window, or with "scene" the game's scene of a permit run, which also
// answers that input (stand_in_scene.h).
//
//   varnlo_stand_in_game.exe <mapping name> <event name> [scene]
//
// It ends when its window is closed, or with exit code 2 when it cannot open the tests' record.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>

#include "stand_in_scene.h"
#include "support/stand_in_protocol.h"

namespace {

using varn::stand_in::Record;
namespace si = varn::stand_in;

Record* record = nullptr;
HANDLE changed = nullptr;
HWND game = nullptr;
HWND child = nullptr;
int red_variant = 0;
std::unique_ptr<varn::stand_in::SceneWindow> scene;  // the scene part; null for the blocks
std::uint32_t order = 0;                             // of the last logged entry

void publish() { ::SetEvent(changed); }

void fill(HDC dc, int left, int top, int right, int bottom, const std::uint8_t* rgb) {
  const RECT r{left, top, right, bottom};
  HBRUSH brush = ::CreateSolidBrush(RGB(rgb[0], rgb[1], rgb[2]));
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

void fill(HDC dc, const si::Block& b) {
  const std::uint8_t rgb[3] = {b.r, b.g, b.b};
  fill(dc, b.left, b.top, b.right, b.bottom, rgb);
}

void store_geometry() {
  RECT r{};
  ::GetWindowRect(game, &r);
  record->window_rect[0] = r.left;
  record->window_rect[1] = r.top;
  record->window_rect[2] = r.right;
  record->window_rect[3] = r.bottom;
  POINT origin{0, 0};
  ::ClientToScreen(game, &origin);
  record->client_origin[0] = origin.x;
  record->client_origin[1] = origin.y;
}

template <class Entry>
void append(std::atomic<std::uint32_t>& count, Entry* log, Entry entry) {
  const std::uint32_t n = count.load(std::memory_order_relaxed);
  if (n >= static_cast<std::uint32_t>(si::kMaxEvents)) return;
  entry.order = ++order;
  log[n] = entry;
  count.store(n + 1, std::memory_order_release);
  publish();
}

void append_char(std::uint16_t unit) {
  const std::uint32_t n = record->chars.load(std::memory_order_relaxed);
  if (n >= static_cast<std::uint32_t>(si::kMaxEvents)) return;
  record->char_log[n] = unit;
  record->char_order[n] = ++order;
  record->chars.store(n + 1, std::memory_order_release);
  publish();
}

void clear_logs() {
  record->clicks.store(0, std::memory_order_release);
  record->keys.store(0, std::memory_order_release);
  record->chars.store(0, std::memory_order_release);
  order = 0;
}

LRESULT CALLBACK child_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    fill(dc, {0, 0, si::kChild.right - si::kChild.left, si::kChild.bottom - si::kChild.top,
              si::kChild.r, si::kChild.g, si::kChild.b});
    ::EndPaint(hwnd, &ps);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK game_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (scene) {
        scene->paint(dc);
        ::EndPaint(hwnd, &ps);
        return 0;
      }
      fill(dc, 0, 0, si::kClientWidth, si::kClientHeight, si::kBackground);
      if (red_variant == 0) {
        fill(dc, si::kRedBlock);
      } else {
        fill(dc, si::kRedBlock.left, si::kRedBlock.top, si::kRedBlock.right, si::kRedBlock.bottom,
             si::kRedBlockAlternate);
      }
      fill(dc, si::kGreenBlock);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      append(record->clicks, record->click_log,
             si::Click{message, static_cast<std::int16_t>(LOWORD(lparam)),
                       static_cast<std::int16_t>(HIWORD(lparam)), 0});
      if (scene && message == WM_LBUTTONDOWN) {
        scene->press(static_cast<std::int16_t>(LOWORD(lparam)),
                     static_cast<std::int16_t>(HIWORD(lparam)));
      }
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      append(record->keys, record->key_log,
             si::KeyEvent{message, static_cast<std::uint32_t>(wparam),
                          static_cast<std::uint32_t>((lparam >> 16) & 0xFF),
                          static_cast<std::uint32_t>((lparam >> 24) & 1), 0});
      if (scene && message == WM_KEYDOWN) scene->key_down((lparam >> 16) & 0xFF);
      // Alt and F10 would otherwise start the menu loop and swallow the next keys.
      return 0;
    case WM_CHAR:
      append_char(static_cast<std::uint16_t>(wparam));
      if (scene) scene->character(static_cast<wchar_t>(wparam));
      return 0;
    case WM_TIMER:
      if (scene) scene->timer(wparam);
      return 0;
    case si::kCmdReset:
      clear_logs();
      return 1;
    case si::kCmdScene:
      clear_logs();
      if (scene) scene->start_over();
      return 1;
    case si::kCmdShow:
      if (scene) scene->show(static_cast<std::uint32_t>(wparam));
      return 1;
    case si::kCmdRepaint:
      red_variant = static_cast<int>(wparam);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      ::UpdateWindow(hwnd);
      ::GdiFlush();
      return 1;
    case si::kCmdMinimize:
      ::ShowWindow(hwnd, SW_MINIMIZE);
      return 1;
    case si::kCmdGeometry:
      store_geometry();
      return 1;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool scene_part = argc == 4 && std::wcscmp(argv[3], L"scene") == 0;
  if (argc != 3 && !scene_part) {
    std::fprintf(stderr, "usage: varnlo_stand_in_game <mapping> <event> [scene]\n");
    return 2;
  }
  HANDLE mapping = ::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, argv[1]);
  changed = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (mapping == nullptr || changed == nullptr) return 2;
  record =
      static_cast<Record*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Record)));
  if (record == nullptr) return 2;

  // Physical pixels, as Varnlo itself asks for at start-up.
  ::SetProcessDPIAware();
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW game_class{};
  game_class.lpfnWndProc = game_proc;
  game_class.hInstance = instance;
  game_class.lpszClassName = L"VarnloStandInGame";
  WNDCLASSW child_class{};
  child_class.lpfnWndProc = child_proc;
  child_class.hInstance = instance;
  child_class.lpszClassName = L"VarnloStandInControl";
  if (::RegisterClassW(&game_class) == 0 || ::RegisterClassW(&child_class) == 0) return 3;

  // A captioned window, as the game's is: its outer rectangle is larger than its client area.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const int width = scene_part ? si::kSceneWidth : si::kClientWidth;
  const int height = scene_part ? si::kSceneHeight : si::kClientHeight;
  RECT outer{0, 0, width, height};
  ::AdjustWindowRect(&outer, style, FALSE);
  game = ::CreateWindowExW(0, game_class.lpszClassName, si::kTitle, style, si::kWindowLeft,
                           si::kWindowTop, outer.right - outer.left, outer.bottom - outer.top,
                           nullptr, nullptr, instance, nullptr);
  if (game == nullptr) return 3;
  if (scene_part) {
    scene = std::make_unique<varn::stand_in::SceneWindow>(record->scene, game, publish);
  } else {
    child = ::CreateWindowExW(0, child_class.lpszClassName, L"", WS_CHILD | WS_VISIBLE,
                              si::kChild.left, si::kChild.top, si::kChild.right - si::kChild.left,
                              si::kChild.bottom - si::kChild.top, game, nullptr, instance, nullptr);
    if (child == nullptr) return 3;
  }
  ::ShowWindow(game, SW_SHOWNORMAL);
  ::UpdateWindow(game);
  ::SetForegroundWindow(game);

  record->window = reinterpret_cast<std::uintptr_t>(game);
  record->child = reinterpret_cast<std::uintptr_t>(child);
  record->pid = ::GetCurrentProcessId();
  store_geometry();
  record->ready.store(1, std::memory_order_release);
  publish();

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  scene.reset();
  ::UnmapViewOfFile(record);
  ::CloseHandle(mapping);
  ::CloseHandle(changed);
  return 0;
}
