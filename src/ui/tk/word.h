// One word of a Tcl command as C++ gives it: text, a number, a list of words, a Tcl value, a
// C++ callback, or any handle of this layer (a widget, variable or image stands for its name).
// Each word becomes exactly one Tcl value, so text is never parsed as Tcl.
//
//   tk.call({"ttk::label", ".hint", "-text", store_name, "-padding", List{8, 5}});
//   tk.call({"wm", "protocol", ".", "WM_DELETE_WINDOW", Command([&] { close(); })});
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ui/tk/obj.h"

namespace varn::tk {

class Word;

// A Tcl list: one word whose elements are words ({10 9}, {.scroll set}).
struct List {
  List() = default;
  List(std::initializer_list<Word> items);
  explicit List(std::vector<Word> items);
  std::vector<Word> items;
};

// A C++ function that Tcl calls as a command (a button's -command, a window-manager protocol, an
// execution trace). It becomes the list {::varn::call <id>}; the words Tcl appends when it calls
// it arrive as `args`, as UTF-8. An exception it throws goes to the callback-error chain.
//
// A command named in a widget's option list belongs to that widget and is released when the
// widget is destroyed or the option is set again; `owner` (a widget path) gives the same life to
// a command passed elsewhere; a command with no owner lives as long as the interpreter.
struct Command {
  using Args = std::vector<std::string>;
  Command(std::function<void()> fn, std::string owner = {});
  Command(std::function<void(const Args&)> fn, std::string owner = {});
  std::function<void(const Args&)> fn;
  std::string owner;
};

// Any handle of this layer whose Tcl name stands for it in a command.
template <class T>
concept TclNamed = requires(const T& t) {
  { t.tcl_name() } -> std::convertible_to<std::string_view>;
};

class Word {
 public:
  using Value = std::variant<std::string, long long, double, List, Obj, Command>;

  Word(const char* text) : value_(std::string(text)) {}
  Word(std::string text) : value_(std::move(text)) {}
  Word(std::string_view text) : value_(std::string(text)) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) Word(I number)
      : value_(static_cast<long long>(number)) {}
  template <std::same_as<bool> B>
  Word(B flag) : value_(flag ? 1LL : 0LL) {}
  Word(double number) : value_(number) {}
  Word(List list) : value_(std::move(list)) {}
  Word(Obj obj) : value_(std::move(obj)) {}
  Word(Command command) : value_(std::move(command)) {}
  template <TclNamed T>
  Word(const T& handle) : value_(std::string(handle.tcl_name())) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

inline List::List(std::initializer_list<Word> list) : items(list) {}
inline List::List(std::vector<Word> list) : items(std::move(list)) {}

inline Command::Command(std::function<void()> f, std::string owner_path)
    : fn([f = std::move(f)](const Args&) { f(); }), owner(std::move(owner_path)) {}
inline Command::Command(std::function<void(const Args&)> f, std::string owner_path)
    : fn(std::move(f)), owner(std::move(owner_path)) {}

// One option of a widget or style: {"-text", "Start"}.
struct Option {
  std::string name;
  Word value;
};
using Options = std::vector<Option>;

}  // namespace varn::tk
