// The Shortcuts page ("Keys"): the four shortcut rows (start / stop, emergency stop, close &
// reopen, relisting loop) with their Record buttons, the apply, the summary of the shortcuts in
// force, and the pickup and chat repeat panels with their saves.
//
//   ShortcutsPage keys(tk, shell.page(Page::kShortcuts), core.handover->run.shortcuts, core.seeds,
//                      controls);
//   keys.pickup_warning.set(core.recheck_pickup());
//
// The page owns its variables and widgets; its buttons run `controls`.
#pragma once

#include <vector>

#include "settings/hotkeys.h"
#include "ui/runctl/run_control.h"
#include "ui/tk/interp.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/app_core.h"
#include "ui/window/controls.h"

namespace varn::ui {

class ShortcutsPage {
 public:
  // `shortcuts` and `seeds` give the variables their first values.
  ShortcutsPage(tk::Interp& tk, const tk::Widget& content, const ShortcutsInForce& shortcuts,
                const VariableSeeds& seeds, const WindowControls& controls);
  ShortcutsPage(const ShortcutsPage&) = delete;
  ShortcutsPage& operator=(const ShortcutsPage&) = delete;

  // Start / stop, emergency stop, close & reopen.
  std::vector<tk::StringVar> shortcut_vars;
  tk::StringVar loop_shortcut;
  // The summary of the shortcuts in force; written once run control's shortcut settings exist.
  tk::StringVar active_hotkeys;
  tk::StringVar pickup_shortcut;
  tk::StringVar pickup_rate;
  // The pickup re-check fills it.
  tk::StringVar pickup_warning;
  tk::StringVar chat_shortcut;
  tk::StringVar chat_interval;

 private:
  void build(tk::Interp& tk, const tk::Widget& settings, const WindowControls& controls);
};

}  // namespace varn::ui
