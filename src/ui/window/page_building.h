// What every page's construction shares: placing a widget with a geometry manager, the muted text
// colour, and a command that arms one action with the default countdown.
//
//   const tk::Widget title =
//       place(tk, "pack", page.child("ttk::label", {{"-text", "Pacing"}}), {"-anchor", "w"});
//   page.child("ttk::button", {{"-command", arm_command(arm, SetupAction::kCapture)}});
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/tk/interp.h"
#include "ui/tk/widget.h"
#include "ui/window/controls.h"

namespace varn::ui {

inline constexpr const char* kMutedColour = "#75624a";

// Hands `w` to the geometry manager `manager` ("pack", "grid") with `placement`; returns `w`.
inline tk::Widget place(tk::Interp& tk, const char* manager, const tk::Widget& w,
                        std::vector<tk::Word> placement) {
  std::vector<tk::Word> words{manager, w};
  words.insert(words.end(), placement.begin(), placement.end());
  tk.call(words);
  return w;
}

// A command that arms `action` through `arm` with the default countdown.
inline tk::Command arm_command(const ArmControl& arm, SetupAction action) {
  return tk::Command([arm, action] { arm(action, std::nullopt); });
}

}  // namespace varn::ui
