// What the flows and run control say to the window's controls, and the error a control call gives.
//
// Inputs are switched between the Tk states "normal" and "disabled" (their texts are never changed
// to disable them). A widget call that Tk refuses reaches the flows as ui::TkError, which the
// window raises for every Tk error and for nothing else, so a flow can swallow Tk errors alone.
//
//   try {   // inputs: the window's DependentInputs (ui/setup)
//     inputs.set_state(input, enabled ? WidgetState::kNormal : WidgetState::kDisabled);
//   } catch (const ui::TkError&) { /* the window is being torn down */ }
#pragma once

#include <string_view>

#include "core/error.h"

namespace varn::ui {

enum class WidgetState { kNormal, kDisabled };

// "normal" or "disabled": the value of the widget's -state option.
constexpr std::string_view widget_state_name(WidgetState state) {
  return state == WidgetState::kNormal ? "normal" : "disabled";
}

// A Tk call failed (a widget already destroyed, a refused option value). what() is Tk's result
// text.
class TkError : public Error {
 public:
  using Error::Error;
};

}  // namespace varn::ui
