// What the window's controls run that lives outside the window: arming (the setup flows), the
// Keys page's shortcut, pickup and chat saves and the Pacing page's save (run control's settings
// operations), the Updates page's check, install and restart (the update jobs), and the health
// monitor's hooks and start that end construction. The pages take the callables they bind; VarnApp
// binds each straight to the object that does the work (VarnApp::program_controls), and tests hand
// recording ones to see which control reached what.
//
//   WindowControls controls = app.program_controls();
//   page.child("ttk::button", {{"-command", tk::Command([&] { controls.apply_hotkeys(); })}});
//
// Every callable runs on the user-interface thread; errors pass to the caller (for a control, the
// callback-error chain).
#pragma once

#include <functional>
#include <optional>

#include "ui/ports/setup_action.h"

namespace varn::ui {

// Stops what runs, checks the setup for `action`, counts down (5 s unless given) and performs
// the action.
using ArmControl = std::function<void(SetupAction action, std::optional<int> countdown)>;

struct WindowControls {
  ArmControl arm;
  // Records one shortcut into field `index`: 0-2 the action shortcuts, 3 the relisting loop, 4
  // chat.
  std::function<void(int index)> record_hotkey;
  std::function<void()> apply_hotkeys;
  std::function<void()> save_pickup;
  std::function<void()> save_chat;
  std::function<void()> save_break_settings;
  std::function<void()> check_for_updates;
  std::function<void()> install_update;
  std::function<void()> restart;
  // Puts the health monitor's error hooks in front of the root's callback-error handler; then
  // starts its watchdog.
  std::function<void()> install_health_hooks;
  std::function<void()> start_health;
};

}  // namespace varn::ui
