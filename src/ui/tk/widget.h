// A Tk widget by its path. Tk owns the widget; this is a handle that names it.
//
//   Widget page = tk.root().child("ttk::frame", {{"-padding", 16}});      // ".frame1"
//   Widget go = page.child("ttk::button", {{"-text", "Start"},
//                                          {"-command", Command([&] { start(); })}});
//   go.call({"state", List{"disabled"}});
//   go.configure({{"-style", "Primary.TButton"}});
//   std::string text = go.cget("-text").text();
//
// A Command in an option list belongs to the widget: it is released when the widget is destroyed
// (however Tk destroys it) or when the same option is configured again.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/obj.h"
#include "ui/tk/word.h"

namespace varn::tk {

class Interp;

class Widget {
 public:
  Widget(Interp& tk, std::string path) : tk_(&tk), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  std::string_view tcl_name() const { return path_; }
  Interp& interp() const { return *tk_; }

  // Makes a widget of `type` ("ttk::button", "canvas", "toplevel") inside this one, at a path of
  // its own ("<this path>.button7"), with `options`.
  Widget child(std::string_view type, const Options& options = {}) const;

  // The widget command: {path, words...}.
  Obj call(std::initializer_list<Word> words) const;
  void configure(const Options& options) const;
  Obj cget(std::string_view option) const;

  bool exists() const;
  void destroy() const;

  friend bool operator==(const Widget& a, const Widget& b) {
    return a.tk_ == b.tk_ && a.path_ == b.path_;
  }

 private:
  Obj call_with_options(std::vector<Word> head, const Options& options,
                        const std::string& owner) const;

  Interp* tk_;
  std::string path_;
};

}  // namespace varn::tk
