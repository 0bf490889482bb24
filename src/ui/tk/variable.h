// Tk string and boolean variables, each with one write trace that runs its C++ callbacks.
//
//   StringVar store_name(tk, "Varn Shop");
//   entry.configure({{"-textvariable", store_name}});
//   store_name.on_write([&] { schedule_save(); });     // runs first on every write
//   store_name.on_write([&] { refresh_summary(); });   // then this
//   store_name.set("Other");   // both run, also when the value does not change
//
// Every variable carries exactly one Tcl write trace, made with it; the trace runs the callbacks
// in the order they were added, and an exception from one goes to the callback-error chain while
// the others still run. The Tcl variable is a global of its own ("::varn::var7"); it goes with
// the object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/tk/obj.h"

struct Tcl_Interp;

namespace varn::tk {

class Interp;

class Variable {
 public:
  Variable(Variable&&) noexcept;
  Variable& operator=(Variable&&) noexcept;
  ~Variable();

  const std::string& name() const;
  std::string_view tcl_name() const { return name(); }

  // Adds a callback that runs after every write of the variable, by C++ or by a widget.
  void on_write(std::function<void()> callback);

 protected:
  Variable(Interp& tk, std::string_view initial);
  Obj read() const;
  void write(const Obj& value) const;
  Interp& interp() const;

 private:
  struct State;
  static char* trace(void* state, ::Tcl_Interp* interp, const char* name1, const char* name2,
                     int flags);
  std::unique_ptr<State> state_;
};

class StringVar : public Variable {
 public:
  explicit StringVar(Interp& tk, std::string_view initial = {});
  std::string get() const;
  void set(std::string_view text) const;
};

class BoolVar : public Variable {
 public:
  explicit BoolVar(Interp& tk, bool initial = false);
  // TclError when the variable holds text that is not a Tcl boolean.
  bool get() const;
  void set(bool on) const;
};

}  // namespace varn::tk
