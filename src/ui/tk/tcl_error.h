// The errors of the Tcl/Tk layer.
//
//   try {
//     tk.call({"nosuchcommand"});
//   } catch (const TclError& e) {
//     std::string message = e.what();     // invalid command name "nosuchcommand"
//     std::string trace = e.error_info();  // Tcl's errorInfo
//   }
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "core/error.h"

namespace varn::tk {

// A Tcl command failed. what() is the interpreter's result; error_info() the stack that Tcl
// recorded in errorInfo (empty where the failure did not come from an evaluation).
class TclError : public Error {
 public:
  TclError(const std::string& result, std::string error_info)
      : Error(result), result_(result), error_info_(std::move(error_info)) {}
  const std::string& result() const noexcept { return result_; }
  const std::string& error_info() const noexcept { return error_info_; }

 private:
  std::string result_;
  std::string error_info_;
};

// The interpreter was used from a thread other than the one that created it. Tcl interpreters
// belong to their thread; the call is refused before it reaches Tcl.
class WrongThreadError : public std::logic_error {
 public:
  WrongThreadError()
      : std::logic_error(
            "The Tk interpreter was called from a thread other than the one that made it.") {}
};

}  // namespace varn::tk
