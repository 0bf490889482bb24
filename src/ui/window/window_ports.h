// The window's side of the setup flows' and run control's ports, each on the pages (and the
// shell) whose variables and widgets serve it: every Tk failure reaches them as ui::TkError, and
// nothing else is turned into one.
//
//   WindowPorts ports(tk, core, {shell, home, name, retry, pacing, updates});
//   DependentInputs& inputs = ports.inputs;            // the setup flows' SetupPorts::inputs
//   IndicatorWidgets& indicators = ports.indicators;   // and SetupPorts::indicators
//   WindowSetupServices setup(flows);                  // run control's view of the flows
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/target.h"
#include "ui/ports/controls.h"
#include "ui/ports/variables.h"
#include "ui/runctl/pacing_settings.h"
#include "ui/runctl/ports.h"
#include "ui/setup/dependent_controls.h"
#include "ui/setup/indicator_view.h"
#include "ui/tk/tcl_error.h"
#include "ui/tk/variable.h"
#include "ui/window/dialog_pages.h"
#include "ui/window/home_page.h"
#include "ui/window/pacing_page.h"
#include "ui/window/shell.h"
#include "ui/window/updates_page.h"

namespace varn::ui {

class SetupFlows;
class AppCore;

// Runs a Tk step, turning a Tcl failure into the ports' TkError.
template <class F>
auto on_tk(F&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const tk::TclError& error) {
    throw TkError(error.what());
  }
}

class TkStringVariable final : public StringVariable {
 public:
  explicit TkStringVariable(tk::StringVar& variable) : variable_(&variable) {}
  std::string get() const override;
  void set(const std::string& value) override;

 private:
  tk::StringVar* variable_;
};

class TkBoolVariable final : public BoolVariable {
 public:
  explicit TkBoolVariable(tk::BoolVar& variable) : variable_(&variable) {}
  bool get() const override;
  void set(const bool& value) override;

 private:
  tk::BoolVar* variable_;
};

// The pages every port below is served by.
struct WindowPages {
  Shell& shell;
  HomePage& home;
  NamePage& name;
  RetryPage& retry;
  PacingPage& pacing;
  UpdatesPage& updates;
};

// The fixed-rate and time-limit spin boxes (Home), the store-name entry (Store name) and the
// pacing entries (Pacing).
class WindowInputs final : public DependentInputs {
 public:
  WindowInputs(HomePage& home, NamePage& name, PacingPage& pacing)
      : home_(home), name_(name), pacing_(pacing) {}
  bool built() const override { return built_; }
  void set_state(DependentInput input, WidgetState state) override;
  std::vector<std::string> pacing_names() const override;
  void set_pacing_state(const std::string& name, WidgetState state) override;
  // Every input exists from here on.
  void mark_built() { built_ = true; }

 private:
  HomePage& home_;
  NamePage& name_;
  PacingPage& pacing_;
  bool built_ = false;
};

// The capture details and mouse-mode capture buttons of the Store name and Retry popup pages, and
// the status card's capture badges.
class WindowIndicators final : public IndicatorWidgets {
 public:
  WindowIndicators(Shell& shell, NamePage& name, RetryPage& retry)
      : shell_(shell), name_(name), retry_(retry) {}
  void show_detail(CaptureKey key, const LabelLook& look) override;
  void set_mouse_capture_buttons(WidgetState state) override;
  void show_badge(Badge badge, const LabelLook& look) override;

 private:
  Shell& shell_;
  NamePage& name_;
  RetryPage& retry_;
};

// The status card's lines, the Pacing page's break progress, the Updates page's last stop, and the
// run switches of the Home, Store name and Retry popup pages.
class WindowRunVariables final : public RunVariables {
 public:
  explicit WindowRunVariables(const WindowPages& pages) : pages_(pages) {}
  std::string_view text(StatusText which) override;
  void set_text(StatusText which, std::string_view text) override;
  bool flag(OptionSwitch which) override;

 private:
  tk::StringVar& variable(StatusText which);
  WindowPages pages_;
  std::string read_;  // the last text read; text()'s view points into it
};

class WindowRunView final : public RunView {
 public:
  explicit WindowRunView(tk::Interp& tk) : tk_(tk) {}
  bool root_exists() override;
  ScreenSize screen_size() override;
  double scaling() override;
  void set_clipboard(std::string_view text) override;

 private:
  tk::Interp& tk_;
};

// The setup flows and the armed countdown as run control sees them.
class WindowSetupServices final : public SetupServices {
 public:
  explicit WindowSetupServices(SetupFlows& flows) : flows_(flows) {}
  void check_capture_window() override;
  bool countdown_armed() override;
  void cancel_countdown() override;
  const std::optional<Target>& target() override;
  CaptureIndicators capture_indicators() override;
  bool capture_window_valid() override;
  void start() override;
  void arm(SetupAction action, int countdown_seconds) override;

 private:
  SetupFlows& flows_;
};

// Run control's ModeStarts: the pickup and chat starts (PickupChatStarts in the program). The
// starts need run control and run control needs its ModeStarts when it is made, so this stands
// between them while `bind` hands it the starts; before and after that a start does nothing.
class WindowModeStarts final : public ModeStarts {
 public:
  void bind(ModeStarts& starts) { starts_ = &starts; }
  void unbind() { starts_ = nullptr; }
  void start_pickup() override;
  void start_chat() override;

 private:
  ModeStarts* starts_ = nullptr;
};

// The reporter and the monitor, as run control's diagnostic events reach them.
class WindowDiagnostics final : public DiagnosticsSink, public HealthPort {
 public:
  explicit WindowDiagnostics(AppCore& core) : core_(core) {}
  bool submit_for(const Json& event) noexcept override;
  void bind(const Json& event, std::string_view installation_id) override;

 private:
  AppCore& core_;
};

// Every port object on the pages, made together once every page exists (run control's view of
// the setup flows is made with the flows: WindowSetupServices).
struct WindowPorts {
  WindowPorts(tk::Interp& tk, AppCore& core, const WindowPages& pages);
  WindowPorts(const WindowPorts&) = delete;
  WindowPorts& operator=(const WindowPorts&) = delete;

  TkStringVariable hint;
  TkStringVariable dialog_hint;
  TkStringVariable retry_hint;
  TkBoolVariable confirm_enter;
  TkBoolVariable vary_enabled;
  TkBoolVariable until_success;
  TkBoolVariable auto_enabled;
  TkBoolVariable break_enabled;
  TkBoolVariable slow_enabled;
  TkStringVariable rate;
  TkStringVariable seconds;
  TkStringVariable store_name;
  TkBoolVariable retry_enabled;
  TkStringVariable loop_hint;
  TkStringVariable loop_quantity;
  TkStringVariable loop_price;
  TkBoolVariable loop_confirm;
  // The Pacing page's entries, in PacingVariables' order.
  std::vector<TkStringVariable> pacing_texts;
  PacingVariables pacing;
  WindowInputs inputs;
  WindowIndicators indicators;
  WindowRunVariables run_variables;
  WindowRunView view;
  WindowModeStarts modes;
  WindowDiagnostics diagnostics;
};

}  // namespace varn::ui
