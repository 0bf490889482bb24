#include "ui/tk/text.h"

#include <tcl.h>

#include <climits>
#include <stdexcept>

#include "core/error.h"

namespace varn::tk {
namespace {

// Tcl's "utf-8" encoding, looked up once; Tcl keeps it registered for the life of the process.
Tcl_Encoding utf8_encoding() {
  static const Tcl_Encoding encoding = [] {
    const Tcl_Encoding found = Tcl_GetEncoding(nullptr, "utf-8");
    // A null encoding would silently mean the system's: never convert with that.
    if (!found) throw std::logic_error("Tcl has no utf-8 encoding.");
    return found;
  }();
  return encoding;
}

int checked_length(std::size_t size) {
  if (size > std::size_t(INT_MAX)) throw ValueError("The text is too long for the window.");
  return int(size);
}

}  // namespace

Tcl_Obj* new_text_obj(std::string_view utf8) {
  Tcl_DString converted;
  Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), checked_length(utf8.size()), &converted);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return obj;
}

std::string text_of_tcl_string(const char* tcl, int length) {
  Tcl_DString converted;
  Tcl_UtfToExternalDString(utf8_encoding(), tcl, length, &converted);
  std::string out(Tcl_DStringValue(&converted), std::size_t(Tcl_DStringLength(&converted)));
  Tcl_DStringFree(&converted);
  return out;
}

std::string text_of(Tcl_Obj* obj) {
  int length = 0;
  const char* tcl = Tcl_GetStringFromObj(obj, &length);
  return text_of_tcl_string(tcl, length);
}

}  // namespace varn::tk
