#include "ui/window/window_ports.h"

#include "settings/dialog_captures.h"
#include "ui/ports/controls.h"
#include "ui/setup/setup_flows.h"
#include "ui/tk/clipboard.h"
#include "ui/window/app_core.h"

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
      return set_widget_state(home_.fixed_rate_input, state);
    case DependentInput::kTimeLimit:
      return set_widget_state(home_.time_limit_input, state);
    case DependentInput::kStoreName:
      return set_widget_state(name_.store_name_input, state);
  }
}

std::vector<std::string> WindowInputs::pacing_names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : pacing_.pacing_inputs) names.push_back(name);
  return names;
}

void WindowInputs::set_pacing_state(const std::string& name, WidgetState state) {
  set_widget_state(pacing_.pacing_inputs.at(name), state);
}

void WindowIndicators::show_detail(CaptureKey key, const LabelLook& look) {
  const std::string_view name = capture_key_name(key);
  const tk::Widget* label = name_.capture_details.find(name);
  if (label == nullptr) label = retry_.capture_details.find(name);
  if (label == nullptr) return;  // the permit has its badge only
  on_tk([&] {
    label->configure({{"-text", look.text}, {"-style", label_style_name(look.style)}});
  });
}

void WindowIndicators::set_mouse_capture_buttons(WidgetState state) {
  for (const tk::Widget& button : name_.mouse_capture_buttons) set_widget_state(button, state);
  set_widget_state(retry_.mouse_capture_button, state);
}

void WindowIndicators::show_badge(Badge badge, const LabelLook& look) {
  const tk::Widget& label = shell_.capture_badges.at(badge_name(badge));
  on_tk([&] { label.configure({{"-text", look.text}, {"-style", label_style_name(look.style)}}); });
}

// --- Run control's view of the window -----------------------------------------------------------

tk::StringVar& WindowRunVariables::variable(StatusText which) {
  switch (which) {
    case StatusText::kHint:
      return pages_.shell.hint;
    case StatusText::kMetric:
      return pages_.shell.metric;
    case StatusText::kBreakProgress:
      return pages_.pacing.break_progress;
    case StatusText::kLastStopHint:
      break;
  }
  return pages_.updates.last_stop_hint;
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
        return pages_.name.auto_enabled.get();
      case OptionSwitch::kAutoRetry:
        return pages_.retry.retry_enabled.get();
      case OptionSwitch::kUntilSuccess:
        return pages_.home.until_success.get();
      case OptionSwitch::kConfirmEnter:
        break;
    }
    return pages_.home.confirm_enter.get();
  });
}

bool WindowRunView::root_exists() {
  return on_tk([&] { return tk_.call({"winfo", "exists", "."}).to_int() != 0; });
}

ScreenSize WindowRunView::screen_size() {
  return on_tk([&] {
    return ScreenSize{static_cast<int>(tk_.call({"winfo", "screenwidth", "."}).to_int()),
                      static_cast<int>(tk_.call({"winfo", "screenheight", "."}).to_int())};
  });
}

double WindowRunView::scaling() {
  return on_tk([&] { return tk_.call({"tk", "scaling"}).to_double(); });
}

void WindowRunView::set_clipboard(std::string_view text) {
  on_tk([&] { tk::set_clipboard(tk_, text); });
}

void WindowSetupServices::check_capture_window() { flows_.check_capture_window(); }

bool WindowSetupServices::countdown_armed() { return flows_.countdown_armed(); }

void WindowSetupServices::cancel_countdown() { flows_.cancel_countdown(); }

const std::optional<Target>& WindowSetupServices::target() { return flows_.state.target; }

CaptureIndicators WindowSetupServices::capture_indicators() {
  const SetupState& s = flows_.state;
  return ::varn::capture_indicators(s.target, s.dialog_cal, s.dialog_target, s.retry_cal,
                                    s.retry_target);
}

bool WindowSetupServices::capture_window_valid() { return flows_.state.capture_window_valid; }

void WindowSetupServices::start() { flows_.start(); }

void WindowSetupServices::arm(SetupAction action, int countdown_seconds) {
  flows_.arm(action, countdown_seconds);
}

void WindowModeStarts::start_pickup() {
  if (starts_ != nullptr) starts_->start_pickup();
}
void WindowModeStarts::start_chat() {
  if (starts_ != nullptr) starts_->start_chat();
}

bool WindowDiagnostics::submit_for(const Json& event) noexcept { return core_.submit(event); }

void WindowDiagnostics::bind(const Json& event, std::string_view installation_id) {
  core_.health->bind(event, installation_id);
}

WindowPorts::WindowPorts(tk::Interp& tk, AppCore& core, const WindowPages& pages)
    : hint(pages.shell.hint),
      dialog_hint(pages.name.dialog_hint),
      retry_hint(pages.retry.retry_hint),
      confirm_enter(pages.home.confirm_enter),
      vary_enabled(pages.pacing.vary_enabled),
      until_success(pages.home.until_success),
      auto_enabled(pages.name.auto_enabled),
      break_enabled(pages.pacing.break_enabled),
      slow_enabled(pages.pacing.slow_enabled),
      rate(pages.home.rate),
      seconds(pages.home.seconds),
      store_name(pages.name.store_name),
      retry_enabled(pages.retry.retry_enabled),
      loop_hint(pages.home.loop_hint),
      loop_quantity(pages.home.loop_quantity),
      loop_price(pages.home.loop_price),
      loop_confirm(pages.home.loop_confirm),
      pacing_texts{TkStringVariable(pages.pacing.break_vars.at("click_min")),
                   TkStringVariable(pages.pacing.break_vars.at("click_max")),
                   TkStringVariable(pages.pacing.break_vars.at("seconds_min")),
                   TkStringVariable(pages.pacing.break_vars.at("seconds_max")),
                   TkStringVariable(pages.pacing.pace_vars.at("slow_rate")),
                   TkStringVariable(pages.pacing.pace_vars.at("rate_min")),
                   TkStringVariable(pages.pacing.pace_vars.at("rate_max")),
                   TkStringVariable(pages.pacing.pace_vars.at("rate_interval"))},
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
      inputs(pages.home, pages.name, pages.pacing),
      indicators(pages.shell, pages.name, pages.retry),
      run_variables(pages),
      view(tk),
      diagnostics(core) {}

}  // namespace varn::ui
