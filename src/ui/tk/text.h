// Text across the Tcl boundary: standard UTF-8 on our side, Tcl's own string form on the other.
//
// Tcl 8.6 holds a character above U+FFFF as a surrogate pair (U+1F600 is ed a0 bd ed b8 80) and
// U+0000 as c0 80; 4-byte UTF-8 handed to it raw is corrupted at its first string operation.
// Tcl's "utf-8" encoding converts both ways correctly, so every text goes through it. Used only
// inside ui/tk.
#pragma once

#include <string>
#include <string_view>

struct Tcl_Obj;

namespace varn::tk {

// A new Tcl string (reference count 0) holding `utf8`.
Tcl_Obj* new_text_obj(std::string_view utf8);

// The string form of `obj` as standard UTF-8.
std::string text_of(Tcl_Obj* obj);

// The same for a string in Tcl's form (a variable name or value that Tcl hands a trace).
std::string text_of_tcl_string(const char* tcl, int length = -1);

}  // namespace varn::tk
