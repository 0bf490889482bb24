#include "platform/win32/bindings.h"

namespace varn::win32 {

std::string library_missing_text(const std::string& library) {
  return "Cannot load the Windows library " + library + ".";
}

std::string function_missing_text(const std::string& library, const std::string& function) {
  return "The Windows library " + library + " has no function " + function + ".";
}

}  // namespace varn::win32
