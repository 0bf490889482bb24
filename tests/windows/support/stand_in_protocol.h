// What the stand-in game (stand_in_game.cc) and the Win32 tests share: the window's title, size
// and painted layout, the record of what the window received, and the commands the tests send it.
// The stand-in plays one of two parts, chosen on its command line: the painted blocks of the
// desktop tests, or the game's scene of a permit run (`Scene` below).
//
// The tests create a named file mapping holding one `Record` and a named auto-reset event, and
// start the stand-in with the two names on its command line. The stand-in fills in its window's
// handles and geometry, then appends every mouse button, key and character message its window
// receives, publishing each with a release store of the matching count and then setting the
// event, so a test waits on the event until a count reaches what it sent.
//
//   Record& r = ...;                       // the mapped view
//   std::uint32_t buttons = r.clicks.load(std::memory_order_acquire);  // downs and ups
//   ::SendMessageW(game, kCmdReset, 0, 0); // every count back to 0, synchronously
#pragma once

#include <atomic>
#include <cstddef>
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

inline constexpr int kMaxEvents = 1024;

// --- The scene of a permit run ------------------------------------------------------------------
// Started with "scene" as its third argument, the stand-in's client area is kSceneWidth x
// kSceneHeight and shows the Free Market as the game does, painted with the reference renderer:
// the store permit in the Cash inventory, and on cue the store-name dialog, the failure popup and
// the player's own store window. It answers the program's real input the way the game does: a
// double-click on the permit (two presses at most kDoubleClickMs apart) gets the script's next
// answer after kDialogLatencyMs, or none while an answer is on its way or once the script has run
// out; WM_CHAR units go into the open name dialog's field; OK (or Enter) on the name dialog
// submits the field and opens the own store after kStoreLatencyMs; OK (or Enter) on the popup
// closes it after kPopupCloseLatencyMs. Presses on anything else are counted as stray.
inline constexpr int kSceneWidth = 800;
inline constexpr int kSceneHeight = 600;
// Client coordinates: the permit icon's centre (a 32 x 32 icon), the top-left corner of both
// dialogs and of the own store window.
inline constexpr int kPermitX = 620;
inline constexpr int kPermitY = 440;
inline constexpr int kPermitHalf = 16;
inline constexpr int kDialogLeft = 141;
inline constexpr int kDialogTop = 150;
inline constexpr int kStoreLeft = 40;
inline constexpr int kStoreTop = 60;
inline constexpr unsigned kDialogLatencyMs = 120;
inline constexpr unsigned kStoreLatencyMs = 300;
inline constexpr unsigned kPopupCloseLatencyMs = 50;
inline constexpr unsigned kDoubleClickMs = 500;

// What the game does with one double-click on the permit.
enum Answer : std::uint8_t { kNothing = 0, kFailurePopup = 1, kNameDialog = 2 };

// What is on screen: bits of Scene::showing.
inline constexpr std::uint32_t kShowsName = 1;
inline constexpr std::uint32_t kShowsPopup = 2;
inline constexpr std::uint32_t kShowsStore = 4;

// The scene starts over: every log and count cleared, the dialogs and the store closed, pending
// answers dropped, and Scene::script loaded.
inline constexpr unsigned kCmdScene = 0x8000 + 5;
// wParam kShowsName or kShowsPopup: that dialog is shown at once, painted when the call returns
// (the player's calibration capture); 0 hides it again.
inline constexpr unsigned kCmdShow = 0x8000 + 6;

inline constexpr int kMaxScript = 16;
inline constexpr int kMaxName = 64;

// The hash of what the scene paints: FNV-1a over the blue, green and red bytes of `pixels`
// B, G, R, x pixels, rows top-down. The stand-in publishes the hash of each frame it paints; a
// test compares it with the hash of a screen capture of the client area to know that the screen
// shows that frame (Wine copies a window's painting to the screen a moment after it is drawn).
inline std::uint64_t frame_hash(const std::uint8_t* bgrx, std::size_t pixels) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < pixels * 4; ++i) {
    if (i % 4 == 3) continue;
    h = (h ^ bgrx[i]) * 1099511628211ull;
  }
  return h;
}

struct Scene {
  // Written by the tests before kCmdScene: the answers to the double-clicks, in order.
  std::uint32_t script_length;
  Answer script[kMaxScript];
  // Written by the stand-in.
  std::atomic<std::uint32_t> showing;  // kShows* bits
  std::atomic<std::uint64_t> painted;  // frame_hash of the frame painted last
  std::atomic<std::uint32_t> double_clicks;
  std::atomic<std::uint32_t> popups_shown;
  std::atomic<std::uint32_t> popups_dismissed;  // OK presses and Enter on an open popup
  std::atomic<std::uint32_t> stray_clicks;
  // The last name submitted (UTF-16 units), filled before `submitted` counts it.
  std::uint32_t name_length;
  std::uint16_t name[kMaxName];
  std::atomic<std::uint32_t> submitted;
};

// Every logged entry carries the place in which the window received it among all logged entries
// (1, 2, ...; back to 1 with kCmdReset or kCmdScene), so a test can tell what came after what
// across the three logs.
struct KeyEvent {
  std::uint32_t message;   // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
  std::uint32_t vk;        // wParam
  std::uint32_t scan;      // bits 16-23 of lParam
  std::uint32_t extended;  // bit 24 of lParam
  std::uint32_t order;
};

struct Click {
  std::uint32_t message;  // WM_LBUTTONDOWN or WM_LBUTTONUP
  std::int32_t x, y;      // client coordinates of the game's top-level window
  std::uint32_t order;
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
  std::uint32_t char_order[kMaxEvents];
  Scene scene;
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

}  // namespace varn::stand_in
