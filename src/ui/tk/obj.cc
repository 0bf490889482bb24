#include "ui/tk/obj.h"

#include <tcl.h>

#include <utility>

#include "ui/tk/tcl_error.h"
#include "ui/tk/text.h"

namespace varn::tk {

Obj::Obj(Tcl_Obj* obj) : obj_(obj) {
  if (obj_) Tcl_IncrRefCount(obj_);
}

Obj::Obj(const Obj& other) : Obj(other.obj_) {}

Obj::Obj(Obj&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}

Obj& Obj::operator=(Obj other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}

Obj::~Obj() {
  if (obj_) Tcl_DecrRefCount(obj_);
}

Obj Obj::from_text(std::string_view utf8) { return Obj(new_text_obj(utf8)); }

std::string Obj::text() const { return obj_ ? text_of(obj_) : std::string(); }

namespace {

[[noreturn]] void refuse(const Obj& obj, const char* kind) {
  throw TclError("expected " + std::string(kind) + " but got \"" + obj.text() + "\"", "");
}

}  // namespace

long long Obj::to_int() const {
  Tcl_WideInt value = 0;
  if (!obj_ || Tcl_GetWideIntFromObj(nullptr, obj_, &value) != TCL_OK) refuse(*this, "an integer");
  return value;
}

double Obj::to_double() const {
  double value = 0;
  if (!obj_ || Tcl_GetDoubleFromObj(nullptr, obj_, &value) != TCL_OK) refuse(*this, "a number");
  return value;
}

bool Obj::to_bool() const {
  int value = 0;
  if (!obj_ || Tcl_GetBooleanFromObj(nullptr, obj_, &value) != TCL_OK) refuse(*this, "a boolean");
  return value != 0;
}

std::vector<Obj> Obj::elements() const {
  std::vector<Obj> out;
  if (!obj_) return out;
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, obj_, &count, &items) != TCL_OK) refuse(*this, "a list");
  out.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) out.emplace_back(items[i]);
  return out;
}

std::vector<std::string> Obj::texts() const {
  std::vector<std::string> out;
  for (const Obj& item : elements()) out.push_back(item.text());
  return out;
}

}  // namespace varn::tk
