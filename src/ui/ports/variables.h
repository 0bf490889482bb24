// The window's Tk variables as the flows and run control see them: one value to read and write.
//
// The window implements these on its Tk string and boolean variables, so a set() runs the
// variable's write traces (the debounced settings save, the dependent controls) before it returns,
// and a get() reads what the widget bound to it holds now. Tests use MemoryVariable
// (tests/support/ui/memory_variable.h).
//
//   ui::StringVariable& hint = variables.hint;   // variables: the flows' SetupVariables
//   hint.set("Stopped");
//   if (variables.confirm_enter.get()) hint.set("Enter confirms the dialogs.");
//
// get() and set() throw ui::TkError (controls.h) when Tk refuses, for instance a boolean variable
// whose text is no boolean.
#pragma once

#include <string>

namespace varn::ui {

template <class T>
class Variable {
 public:
  virtual ~Variable() = default;
  virtual T get() const = 0;
  virtual void set(const T& value) = 0;
};

// A Tk string variable; UTF-8 text.
using StringVariable = Variable<std::string>;
// A Tk boolean variable (a check button's).
using BoolVariable = Variable<bool>;

}  // namespace varn::ui
