#include "ui/window/window_ports.h"

#include "settings/dialog_captures.h"
#include "ui/ports/controls.h"
#include "ui/tk/clipboard.h"
#include "ui/window/varn_app.h"

namespace varn::ui {

namespace {

void set_widget_state(const tk::Widget& widget, WidgetState state) {
  on_tk([&] { widget.configure({{"-state", widget_state_name(state)}}); });
}

}  // namespace

std::string TkStringVariable::get() const {
  return on_tk([&] { return variable_->get(); });
}
void TkStringVariable::set(const std::string& value) {
  on_tk([&] { variable_->set(value); });
}
bool TkBoolVariable::get() const {
  return on_tk([&] { return variable_->get(); });
}
void TkBoolVariable::set(const bool& value) {
  on_tk([&] { variable_->set(value); });
}

// --- Dependent inputs and indicators ------------------------------------------------------------

void WindowInputs::set_state(DependentInput input, WidgetState state) {
  switch (input) {
    case DependentInput::kFixedRate:
      return set_widget_state(app_.fixed_rate_input, state);
    case DependentInput::kTimeLimit:
      return set_widget_state(app_.time_limit_input, state);
    case DependentInput::kStoreName:
      return set_widget_state(app_.store_name_input, state);
  }
}

std::vector<std::string> WindowInputs::pacing_names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : app_.pacing_inputs) names.push_back(name);
  return names;
}

void WindowInputs::set_pacing_state(const std::string& name, WidgetState state) {
  set_widget_state(app_.pacing_inputs.at(name), state);
}

void WindowIndicators::show_detail(CaptureKey key, const LabelLook& look) {
  const tk::Widget* label = app_.capture_details.find(capture_key_name(key));
  if (label == nullptr) return;  // the permit has its badge only
  on_tk([&] {
    label->configure({{"-text", look.text}, {"-style", label_style_name(look.style)}});
  });
}

void WindowIndicators::set_mouse_capture_buttons(WidgetState state) {
  for (const tk::Widget& button : app_.mouse_capture_buttons) set_widget_state(button, state);
}

void WindowIndicators::show_badge(Badge badge, const LabelLook& look) {
  const tk::Widget& label = app_.capture_badges.at(badge_name(badge));
  on_tk([&] { label.configure({{"-text", look.text}, {"-style", label_style_name(look.style)}}); });
}

// --- Run control's view of the window -----------------------------------------------------------

tk::StringVar& WindowRunVariables::variable(StatusText which) {
  switch (which) {
    case StatusText::kHint:
      return app_.hint;
    case StatusText::kMetric:
      return app_.metric;
    case StatusText::kBreakProgress:
      return app_.break_progress;
    case StatusText::kLastStopHint:
      break;
  }
  return app_.last_stop_hint;
}

std::string_view WindowRunVariables::text(StatusText which) {
  read_ = on_tk([&] { return variable(which).get(); });
  return read_;
}

void WindowRunVariables::set_text(StatusText which, std::string_view text) {
  on_tk([&] { variable(which).set(text); });
}

bool WindowRunVariables::flag(OptionSwitch which) {
  return on_tk([&] {
    switch (which) {
      case OptionSwitch::kAutoName:
        return app_.auto_enabled.get();
      case OptionSwitch::kAutoRetry:
        return app_.retry_enabled.get();
      case OptionSwitch::kUntilSuccess:
        return app_.until_success.get();
      case OptionSwitch::kConfirmEnter:
        break;
    }
    return app_.confirm_enter.get();
  });
}

bool WindowRunView::root_exists() {
  return on_tk([&] { return app_.tk.call({"winfo", "exists", "."}).to_int() != 0; });
}

ScreenSize WindowRunView::screen_size() {
  return on_tk([&] {
    return ScreenSize{
        static_cast<int>(app_.tk.call({"winfo", "screenwidth", app_.root}).to_int()),
        static_cast<int>(app_.tk.call({"winfo", "screenheight", app_.root}).to_int())};
  });
}

double WindowRunView::scaling() {
  return on_tk([&] { return app_.tk.call({"tk", "scaling"}).to_double(); });
}

void WindowRunView::set_clipboard(std::string_view text) {
  on_tk([&] { tk::set_clipboard(app_.tk, text); });
}

void WindowSetupServices::check_capture_window() { app_.flows->check_capture_window(); }

bool WindowSetupServices::countdown_armed() { return app_.flows->countdown_armed(); }

void WindowSetupServices::cancel_countdown() { app_.flows->cancel_countdown(); }

const std::optional<Target>& WindowSetupServices::target() { return app_.flows->state.target; }

CaptureIndicators WindowSetupServices::capture_indicators() {
  const SetupState& s = app_.flows->state;
  return ::varn::capture_indicators(s.target, s.dialog_cal, s.dialog_target, s.retry_cal,
                                    s.retry_target);
}

bool WindowSetupServices::capture_window_valid() { return app_.flows->state.capture_window_valid; }

void WindowSetupServices::start() { app_.operations().start(); }

void WindowSetupServices::arm(std::string_view action, int countdown_seconds) {
  app_.operations().arm(action, countdown_seconds);
}

void WindowModeStarts::start_pickup() { app_.operations().start_pickup(); }
void WindowModeStarts::start_chat() { app_.operations().start_chat(); }

bool WindowDiagnostics::submit_for(const Json& event) noexcept { return app_.core.submit(event); }

void WindowDiagnostics::bind(const Json& event, std::string_view installation_id) {
  app_.core.health->bind(event, installation_id);
}

WindowPorts::WindowPorts(VarnApp& app)
    : hint(app.hint),
      dialog_hint(app.dialog_hint),
      retry_hint(app.retry_hint),
      confirm_enter(app.confirm_enter),
      vary_enabled(app.vary_enabled),
      until_success(app.until_success),
      auto_enabled(app.auto_enabled),
      break_enabled(app.break_enabled),
      slow_enabled(app.slow_enabled),
      rate(app.rate),
      seconds(app.seconds),
      store_name(app.store_name),
      retry_enabled(app.retry_enabled),
      loop_hint(app.loop_hint),
      loop_quantity(app.loop_quantity),
      loop_price(app.loop_price),
      loop_confirm(app.loop_confirm),
      pacing_texts{TkStringVariable(const_cast<tk::StringVar&>(app.break_vars.at("click_min"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.break_vars.at("click_max"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.break_vars.at("seconds_min"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.break_vars.at("seconds_max"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.pace_vars.at("slow_rate"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.pace_vars.at("rate_min"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.pace_vars.at("rate_max"))),
                   TkStringVariable(const_cast<tk::StringVar&>(app.pace_vars.at("rate_interval")))},
      pacing{.break_enabled = break_enabled,
             .slow_enabled = slow_enabled,
             .vary_enabled = vary_enabled,
             .click_min = pacing_texts[0],
             .click_max = pacing_texts[1],
             .seconds_min = pacing_texts[2],
             .seconds_max = pacing_texts[3],
             .slow_rate = pacing_texts[4],
             .rate_min = pacing_texts[5],
             .rate_max = pacing_texts[6],
             .rate_interval = pacing_texts[7]},
      inputs(app),
      indicators(app),
      run_variables(app),
      view(app),
      setup(app),
      modes(app),
      diagnostics(app) {}

}  // namespace varn::ui
