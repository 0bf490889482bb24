// The global shortcuts as the poll loop reads them: which of the six are held at this moment,
// their edge state from pass to pass, and the one action (or refusal) a pass takes. The decision
// is a pure function of the held states, the edge state and a few facts about the run, so every
// rule is tested without a desktop; RunControl::poll_hotkeys reads the keys and carries it out.
//
//   HeldShortcuts held = read_held_shortcuts(desktop, shortcuts);
//   ShortcutDecision d = decide_shortcuts(held, edges, facts);   // updates `edges`
//   if (d.action == ShortcutAction::kStop) stop();   // and so on for the other actions
//   if (d.hint) hint.set(d.hint);
//
// Until every shortcut key has been released once (after start-up, a change of the shortcuts, a
// run block or two action shortcuts held together) only the emergency stop acts.
#pragma once

#include <optional>

#include "desktop/desktop_api.h"
#include "settings/hotkeys.h"

namespace varn::ui {

inline constexpr const char* kReleaseShortcutsText =
    "Release the shortcuts, then press only one action shortcut.";
inline constexpr const char* kChatBusyText = "Stop the current run before starting chat repeat.";
inline constexpr const char* kPickupBusyText = "Stop the current run before starting pickup.";
inline constexpr const char* kLoopNoTargetText =
    "Capture the Cash permit before starting the relisting loop.";
inline constexpr const char* kLoopUnfocusedText =
    "Focus the captured game before starting the relisting loop.";
inline constexpr const char* kReopenBusyText =
    "A run or countdown is already active. Stop it before Close & reopen.";
inline constexpr const char* kReopenNoTargetText =
    "Capture the Cash permit before using Close & reopen.";
inline constexpr const char* kReopenUnfocusedText =
    "Focus the captured game before using the Close & reopen shortcut.";

// The relisting loop's countdown when armed from its shortcut; Close & reopen has none.
inline constexpr int kLoopCountdownSeconds = 5;

// The shortcuts in force.
struct ShortcutsInForce {
  ActionHotkeys actions;         // Start / stop, Emergency stop, Close & reopen
  Hotkey loop;                   // Relisting loop / stop; always set
  std::optional<Hotkey> pickup;  // none: pickup has no usable shortcut
  std::optional<Hotkey> chat;    // none: chat repeat has no shortcut

  // The built-in ones: Ctrl+Alt+S, Ctrl+Alt+X, Ctrl+Alt+R, Ctrl+Alt+L, pickup Alt+B, no chat.
  static ShortcutsInForce defaults();
};

// Edge state; all false at start-up.
struct ShortcutEdges {
  bool ready = false;  // shortcuts may act; false until a pass in which none of the six is held
  bool previous_toggle = false;
  bool previous_reopen = false;
  bool previous_pickup = false;
  bool previous_loop = false;
  bool previous_chat = false;
};

// Held states of one pass.
struct HeldShortcuts {
  bool toggle = false;
  bool emergency = false;
  bool reopen = false;
  bool pickup = false;
  bool loop = false;
  bool chat = false;
  bool any() const { return toggle || emergency || reopen || pickup || loop || chat; }
};

// Toggle and emergency with `held` (an extra modifier does not matter); the others with
// `held_exact`; a shortcut that is none is never held. Keys are read in order and each test
// stops at the first key that is up.
HeldShortcuts read_held_shortcuts(DesktopApi& desktop, const ShortcutsInForce& shortcuts);

// What the run is doing, as the decision needs it.
struct RunFacts {
  bool active = false;  // a run of any kind
  bool chat_mode = false;
  bool pickup_mode = false;
  bool countdown = false;   // an armed action's countdown is pending
  bool has_target = false;  // a permit is captured
};

enum class ShortcutAction {
  kNone,
  kStop,       // the window's stop
  kStart,      // a permit run at once
  kArmLoop,    // the relisting loop with its 5-second countdown, if the captured game is in front
  kArmReopen,  // Close & reopen at once, if the captured game is in front
  kStartPickup,
  kStartChat,
};

struct ShortcutDecision {
  ShortcutAction action = ShortcutAction::kNone;
  // Set on the status line after the action, or alone for a refusal.
  const char* hint = nullptr;
  friend bool operator==(const ShortcutDecision&, const ShortcutDecision&) = default;
};

// The one action of this pass; updates `edges`. kArmLoop and kArmReopen still depend on the
// captured game being in front: the caller asks the desktop and refuses with focus_refusal().
ShortcutDecision decide_shortcuts(const HeldShortcuts& held, ShortcutEdges& edges,
                                  const RunFacts& facts);

// The refusal of kArmLoop or kArmReopen when the captured game is not in front.
const char* focus_refusal(ShortcutAction action);

}  // namespace varn::ui
