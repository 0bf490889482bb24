#include "ui/runctl/shortcut_poll.h"

#include "settings/constants.h"

namespace varn::ui {

ShortcutsInForce ShortcutsInForce::defaults() {
  return {
      action_hotkeys(DEFAULT_SHORTCUTS.first, DEFAULT_SHORTCUTS.second, DEFAULT_REOPEN_SHORTCUT),
      parse_hotkey(LOOP_SHORTCUT_CANDIDATES[0]), parse_hotkey(PICKUP_DEFAULTS.shortcut),
      std::nullopt};
}

HeldShortcuts read_held_shortcuts(DesktopApi& desktop, const ShortcutsInForce& shortcuts) {
  const auto exact = [&desktop](const std::optional<Hotkey>& hotkey) {
    return hotkey && held_exact(desktop, hotkey->keys);
  };
  HeldShortcuts out;
  out.toggle = held(desktop, shortcuts.actions[0].keys);
  out.emergency = held(desktop, shortcuts.actions[1].keys);
  out.reopen = held_exact(desktop, shortcuts.actions[2].keys);
  out.pickup = exact(shortcuts.pickup);
  out.loop = held_exact(desktop, shortcuts.loop.keys);
  out.chat = exact(shortcuts.chat);
  return out;
}

ShortcutDecision decide_shortcuts(const HeldShortcuts& held, ShortcutEdges& edges,
                                  const RunFacts& facts) {
  const bool was_pickup = edges.previous_pickup;
  const bool was_loop = edges.previous_loop;
  const bool was_chat = edges.previous_chat;
  edges.previous_pickup = held.pickup;
  edges.previous_loop = held.loop;
  edges.previous_chat = held.chat;

  if (!edges.ready) {
    if (!held.any()) edges.ready = true;
    edges.previous_toggle = held.toggle;
    edges.previous_reopen = held.reopen;
    return {held.emergency ? ShortcutAction::kStop : ShortcutAction::kNone};
  }

  const bool toggle_pressed = held.toggle && !edges.previous_toggle;
  const bool reopen_pressed = held.reopen && !edges.previous_reopen;
  edges.previous_toggle = held.toggle;
  edges.previous_reopen = held.reopen;

  if (held.emergency) return {ShortcutAction::kStop};

  const int actions = held.toggle + held.reopen + held.pickup + held.loop + held.chat;
  if (actions >= 2) {
    edges.ready = false;
    return {ShortcutAction::kStop, kReleaseShortcutsText};
  }

  const bool busy = facts.active || facts.countdown;
  if (held.chat && !was_chat) {
    if (facts.active && facts.chat_mode) return {ShortcutAction::kStop};
    if (busy) return {ShortcutAction::kNone, kChatBusyText};
    return {ShortcutAction::kStartChat};
  }
  if (held.loop && !was_loop) {
    if (busy) return {ShortcutAction::kStop};
    if (!facts.has_target) return {ShortcutAction::kNone, kLoopNoTargetText};
    return {ShortcutAction::kArmLoop};
  }
  if (held.pickup && !was_pickup) {
    if (facts.active && facts.pickup_mode) return {ShortcutAction::kStop};
    if (busy) return {ShortcutAction::kNone, kPickupBusyText};
    return {ShortcutAction::kStartPickup};
  }
  if (reopen_pressed) {
    if (busy) return {ShortcutAction::kNone, kReopenBusyText};
    if (!facts.has_target) return {ShortcutAction::kNone, kReopenNoTargetText};
    return {ShortcutAction::kArmReopen};
  }
  if (toggle_pressed) return {busy ? ShortcutAction::kStop : ShortcutAction::kStart};
  return {};
}

const char* focus_refusal(ShortcutAction action) {
  return action == ShortcutAction::kArmLoop ? kLoopUnfocusedText : kReopenUnfocusedText;
}

}  // namespace varn::ui
