// The Home page ("Clicker"): the permit capture and the dialog detection, the run options (the
// fixed rate, the time limit, the Enter confirmation, keep trying), the test double-click, and,
// built last of the pages, the relisting panel with its values, captures and loop start.
//
//   HomePage home(tk, shell.page(Page::kHome), core.preferences, core.seeds, arm, confirm_mode);
//   // ... the other pages ...
//   home.build_loop_panel(disclosures, "Ctrl+Alt+L");
//
// The page owns its variables and widgets; its buttons arm their actions through `arm`.
#pragma once

#include <functional>
#include <string>

#include "core/json.h"
#include "ui/tk/interp.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/app_core.h"
#include "ui/window/controls.h"
#include "ui/window/disclosures.h"

namespace varn::ui {

inline constexpr const char* kSetupHintText = "Capture the permit to get started.";
inline constexpr const char* kLoopStartPrefix = "Start relisting loop (5s) · ";

class HomePage {
 public:
  // `preferences` and `seeds` give the variables their first values; `change_confirmation_mode`
  // runs when the Enter check button is clicked.
  HomePage(tk::Interp& tk, const tk::Widget& content, const Json& preferences,
           const VariableSeeds& seeds, ArmControl arm,
           std::function<void()> change_confirmation_mode);
  HomePage(const HomePage&) = delete;
  HomePage& operator=(const HomePage&) = delete;

  // The relisting panel, a closed section at the end of the page, whose loop start button shows
  // `loop_shortcut`.
  void build_loop_panel(Disclosures& disclosures, const std::string& loop_shortcut);

  tk::StringVar setup_hint;
  tk::StringVar option_summary;
  tk::StringVar rate;
  tk::StringVar seconds;
  tk::BoolVar confirm_enter;
  tk::BoolVar until_success;
  // The relisting panel's.
  tk::StringVar loop_quantity;
  tk::StringVar loop_price;
  tk::BoolVar loop_confirm;
  tk::StringVar loop_hint;

  tk::Widget capture_button;
  tk::Widget fixed_rate_input;
  tk::Widget time_limit_input;
  tk::Widget test_button;
  tk::Widget loop_start_button;  // empty path until the relisting panel exists

 private:
  void build(const std::function<void()>& change_confirmation_mode);

  tk::Interp& tk_;
  tk::Widget content_;
  ArmControl arm_;
};

}  // namespace varn::ui
