// An owned reference to one Tcl value, and the text conversion at the layer's boundary.
//
// Tcl 8.6 keeps a character above U+FFFF as a surrogate pair in its own string form, so text
// never goes into or out of Tcl as raw bytes: Obj::text() and Obj::from_text() convert between
// standard UTF-8 and that form, and nothing above this layer ever sees it.
//
//   Obj title = Obj::from_text("Varnlo → 😀");
//   std::string back = title.text();  // the same UTF-8 bytes
//
// The type is opaque above ui/tk: only the layer's own files look inside a Tcl_Obj.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Tcl_Obj;

namespace varn::tk {

class Obj {
 public:
  Obj() = default;
  // Takes its own reference to `obj` (which may be null).
  explicit Obj(Tcl_Obj* obj);
  Obj(const Obj& other);
  Obj(Obj&& other) noexcept;
  Obj& operator=(Obj other) noexcept;
  ~Obj();

  // A new Tcl string from UTF-8 text.
  static Obj from_text(std::string_view utf8);

  Tcl_Obj* get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }

  // The value's string form as UTF-8; empty for a null Obj.
  std::string text() const;
  // The value read as a Tcl integer, real, boolean or list; TclError when it is none.
  long long to_int() const;
  double to_double() const;
  bool to_bool() const;
  std::vector<Obj> elements() const;
  std::vector<std::string> texts() const;  // the list's elements as UTF-8

 private:
  Tcl_Obj* obj_ = nullptr;
};

}  // namespace varn::tk
