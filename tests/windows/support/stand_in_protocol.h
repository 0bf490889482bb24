// What the stand-in game (stand_in_game.cc) and the Win32 tests share: the window's title, size
// and painted layout, the record of what the window received, and the commands the tests send it.
//
// The tests create a named file mapping holding one `Record` and a named auto-reset event, and
// start the stand-in with the two names on its command line. The stand-in fills in its window's
// handles and geometry, then appends every mouse button, key and character message its window
// receives, publishing each with a release store of the matching count and then setting the
// event, so a test waits on the event until a count reaches what it sent.
//
//   Record& r = ...;                       // the mapped view
//   std::uint32_t ups = r.mouse_ups.load(std::memory_order_acquire);
//   ::SendMessageW(game, kCmdReset, 0, 0); // every count back to 0, synchronously
#pragma once

#include <atomic>
#include <cstdint>

namespace varn::stand_in {

// The title holds "MapleStory", as the countdown capture looks for, and a non-ASCII dash so the
// UTF-16 title reaches the desktop layer's UTF-8 text intact.
inline constexpr wchar_t kTitle[] = L"MapleStory \u2013 Varnlo stand-in";
inline constexpr char kTitleUtf8[] = "MapleStory \xE2\x80\x93 Varnlo stand-in";

// Where the window is asked to be and the size of its client area, screen pixels.
inline constexpr int kWindowLeft = 120;
inline constexpr int kWindowTop = 90;
inline constexpr int kClientWidth = 640;
inline constexpr int kClientHeight = 400;

// The painted layout, in client coordinates: a background, two blocks and a child window.
struct Block {
  int left, top, right, bottom;  // right and bottom exclusive
  std::uint8_t r, g, b;
};
inline constexpr std::uint8_t kBackground[3] = {30, 60, 90};
inline constexpr Block kRedBlock = {40, 40, 200, 120, 200, 40, 20};
inline constexpr Block kGreenBlock = {260, 60, 420, 200, 10, 180, 70};
// After kCmdRepaint with wParam 1 the red block is painted in this colour instead.
inline constexpr std::uint8_t kRedBlockAlternate[3] = {250, 220, 10};
// A child window of the game (a control inside it), painted in its own colour.
inline constexpr Block kChild = {460, 260, 600, 360, 120, 20, 160};

// Commands, sent with SendMessageW to the game's top-level window; each is done when the call
// returns.
inline constexpr unsigned kCmdReset = 0x8000 + 1;     // WM_APP + 1: clears the record's logs
inline constexpr unsigned kCmdRepaint = 0x8000 + 2;   // wParam 0 or 1: the red block's colour
inline constexpr unsigned kCmdMinimize = 0x8000 + 3;  // ShowWindow(SW_MINIMIZE)
inline constexpr unsigned kCmdGeometry = 0x8000 + 4;  // refreshes the geometry fields

inline constexpr int kMaxEvents = 256;

struct KeyEvent {
  std::uint32_t message;   // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
  std::uint32_t vk;        // wParam
  std::uint32_t scan;      // bits 16-23 of lParam
  std::uint32_t extended;  // bit 24 of lParam
};

struct Click {
  std::uint32_t message;  // WM_LBUTTONDOWN or WM_LBUTTONUP
  std::int32_t x, y;      // client coordinates of the game's top-level window
};

// Lives in the shared mapping, zero-filled when created. Atomics of these sizes are lock-free and
// hold no pointer, so the two processes can share them.
struct Record {
  std::atomic<std::uint32_t> ready;  // 1 once the fields below the line are filled
  std::uint64_t window;              // the top-level window's handle
  std::uint64_t child;               // the child window's handle
  std::uint32_t pid;
  std::int32_t window_rect[4];    // GetWindowRect: left, top, right, bottom
  std::int32_t client_origin[2];  // ClientToScreen of (0, 0)
  // ---
  std::atomic<std::uint32_t> clicks;  // entries of `click_log`
  Click click_log[kMaxEvents];
  std::atomic<std::uint32_t> keys;  // entries of `key_log`
  KeyEvent key_log[kMaxEvents];
  std::atomic<std::uint32_t> chars;    // entries of `char_log`
  std::uint16_t char_log[kMaxEvents];  // WM_CHAR UTF-16 units
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

}  // namespace varn::stand_in
