// The window's side of the setup flows' and run control's ports, on its Tk variables and widgets:
// every Tk failure reaches them as ui::TkError, and nothing else is turned into one.
//
//   WindowPorts ports(app);   // once every page exists
//   SetupFlows flows({... .variables = ports.setup_variables(), .inputs = ports.inputs, ...});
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

namespace varn::ui {

class VarnApp;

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

// The fixed-rate and time-limit spin boxes, the store-name entry and the pacing entries.
class WindowInputs final : public DependentInputs {
 public:
  explicit WindowInputs(VarnApp& app) : app_(app) {}
  bool built() const override { return built_; }
  void set_state(DependentInput input, WidgetState state) override;
  std::vector<std::string> pacing_names() const override;
  void set_pacing_state(const std::string& name, WidgetState state) override;
  // Every input exists from here on.
  void mark_built() { built_ = true; }

 private:
  VarnApp& app_;
  bool built_ = false;
};

// capture_details, mouse_capture_buttons and capture_badges.
class WindowIndicators final : public IndicatorWidgets {
 public:
  explicit WindowIndicators(VarnApp& app) : app_(app) {}
  void show_detail(CaptureKey key, const LabelLook& look) override;
  void set_mouse_capture_buttons(WidgetState state) override;
  void show_badge(Badge badge, const LabelLook& look) override;

 private:
  VarnApp& app_;
};

class WindowRunVariables final : public RunVariables {
 public:
  explicit WindowRunVariables(VarnApp& app) : app_(app) {}
  std::string_view text(StatusText which) override;
  void set_text(StatusText which, std::string_view text) override;
  bool flag(OptionSwitch which) override;

 private:
  tk::StringVar& variable(StatusText which);
  VarnApp& app_;
  std::string read_;  // the last text read; text()'s view points into it
};

class WindowRunView final : public RunView {
 public:
  explicit WindowRunView(VarnApp& app) : app_(app) {}
  bool root_exists() override;
  ScreenSize screen_size() override;
  double scaling() override;
  void set_clipboard(std::string_view text) override;

 private:
  VarnApp& app_;
};

// The setup flows and the armed countdown as run control sees them; the run starts and arming go
// through the window's operations.
class WindowSetupServices final : public SetupServices {
 public:
  explicit WindowSetupServices(VarnApp& app) : app_(app) {}
  void check_capture_window() override;
  bool countdown_armed() override;
  void cancel_countdown() override;
  const std::optional<Target>& target() override;
  CaptureIndicators capture_indicators() override;
  bool capture_window_valid() override;
  void start() override;
  void arm(std::string_view action, int countdown_seconds) override;

 private:
  VarnApp& app_;
};

// Run control's ModeStarts: the pickup and chat starts go through the window's operations
// (PickupChatStarts in the program). The starts need run control and run control needs its
// ModeStarts when it is made, so this forwarder stands between them.
class WindowModeStarts final : public ModeStarts {
 public:
  explicit WindowModeStarts(VarnApp& app) : app_(app) {}
  void start_pickup() override;
  void start_chat() override;

 private:
  VarnApp& app_;
};

// The reporter and the monitor, as run control's diagnostic events reach them.
class WindowDiagnostics final : public DiagnosticsSink, public HealthPort {
 public:
  explicit WindowDiagnostics(VarnApp& app) : app_(app) {}
  bool submit_for(const Json& event) noexcept override;
  void bind(const Json& event, std::string_view installation_id) override;

 private:
  VarnApp& app_;
};

// Every port object, made together once every page exists.
struct WindowPorts {
  explicit WindowPorts(VarnApp& app);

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
  WindowSetupServices setup;
  WindowModeStarts modes;
  WindowDiagnostics diagnostics;
};

}  // namespace varn::ui
