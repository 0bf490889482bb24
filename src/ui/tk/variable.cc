#include "ui/tk/variable.h"

#include <tcl.h>

#include <utility>
#include <vector>

#include "ui/tk/interp.h"

namespace varn::tk {

struct Variable::State {
  Interp* tk;
  std::weak_ptr<void> life;
  std::string name;
  // Shared so that a callback that adds another, or ends the variable's owner, can finish.
  std::vector<std::shared_ptr<std::function<void()>>> callbacks;
};

namespace {

Interp& checked(Interp& tk) {
  tk.check_thread();
  return tk;
}

}  // namespace

Variable::Variable(Interp& tk, std::string_view initial)
    : state_(std::make_unique<State>(State{&checked(tk), tk.life(), tk.unique_name("var"), {}})) {
  write(Obj::from_text(initial));
  if (Tcl_TraceVar2(tk.raw(), state_->name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES,
                    &Variable::trace, state_.get()) != TCL_OK) {
    throw TclError("The variable " + state_->name + " cannot be traced.", "");
  }
}

Variable::Variable(Variable&&) noexcept = default;
Variable& Variable::operator=(Variable&& other) noexcept {
  Variable gone(std::move(*this));
  state_ = std::move(other.state_);
  return *this;
}

Variable::~Variable() {
  if (!state_ || state_->life.expired()) return;
  Tcl_Interp* interp = state_->tk->raw();
  Tcl_UntraceVar2(interp, state_->name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES,
                  &Variable::trace, state_.get());
  Tcl_UnsetVar2(interp, state_->name.c_str(), nullptr, TCL_GLOBAL_ONLY);
}

const std::string& Variable::name() const { return state_->name; }

Interp& Variable::interp() const { return *state_->tk; }

void Variable::on_write(std::function<void()> callback) {
  interp().check_thread();
  state_->callbacks.push_back(std::make_shared<std::function<void()>>(std::move(callback)));
}

Obj Variable::read() const {
  interp().check_thread();
  Tcl_Interp* interp = state_->tk->raw();
  Tcl_Obj* value =
      Tcl_GetVar2Ex(interp, state_->name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (!value) {
    const std::string result = Obj(Tcl_GetObjResult(interp)).text();
    Tcl_ResetResult(interp);
    throw TclError(result, "");
  }
  return Obj(value);
}

void Variable::write(const Obj& value) const {
  interp().check_thread();
  Tcl_Interp* interp = state_->tk->raw();
  if (!Tcl_SetVar2Ex(interp, state_->name.c_str(), nullptr, value.get(),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    const std::string result = Obj(Tcl_GetObjResult(interp)).text();
    Tcl_ResetResult(interp);
    throw TclError(result, "");
  }
}

char* Variable::trace(void* data, Tcl_Interp*, const char*, const char*, int) {
  auto* state = static_cast<State*>(data);
  // By index: a callback may add another, which then runs too, last.
  for (std::size_t i = 0; i < state->callbacks.size(); ++i) {
    const std::shared_ptr<std::function<void()>> callback = state->callbacks[i];
    try {
      (*callback)();
    } catch (...) {
      state->tk->report_failure("write trace of " + state->name, std::current_exception());
    }
  }
  return nullptr;
}

StringVar::StringVar(Interp& tk, std::string_view initial) : Variable(tk, initial) {}

std::string StringVar::get() const { return read().text(); }

void StringVar::set(std::string_view text) const {
  interp().check_thread();
  write(Obj::from_text(text));
}

// "1" and "0": the values a check button writes and compares with.
BoolVar::BoolVar(Interp& tk, bool initial) : Variable(tk, initial ? "1" : "0") {}

bool BoolVar::get() const { return read().to_bool(); }

void BoolVar::set(bool on) const {
  interp().check_thread();
  write(Obj::from_text(on ? "1" : "0"));
}

}  // namespace varn::tk
