// The error kinds every layer raises. `what()` is exactly the sentence the player sees, UTF-8,
// with the program's own punctuation ("Use 1–20 double-click attempts per second.").
//
//   if (!valid) throw varn::ValueError("Enter a store name with 1–40 visible characters.");
//   try { save(); } catch (const varn::OsError& e) { status = e.what(); }
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace varn {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value the player or a file gave is unusable.
class ValueError : public Error {
 public:
  using Error::Error;
};

// A value of the wrong kind reached a function (a null where text was expected).
class TypeError : public Error {
 public:
  using Error::Error;
};

// The operating system refused or failed a step. `code()` keeps the system's error value
// (0 where the system reported none) so callers can tell a missing file from a locked one.
class OsError : public Error {
 public:
  explicit OsError(const std::string& message, std::error_code code = {})
      : Error(message), code_(code) {}
  const std::error_code& code() const noexcept { return code_; }

 private:
  std::error_code code_;
};

// An access right was missing (EACCES, EPERM, or the Windows access-denied family).
class PermissionError : public OsError {
 public:
  using OsError::OsError;
};

// Throws PermissionError for access errors and OsError otherwise, carrying `errnum`.
[[noreturn]] void throw_os_error(int errnum, const std::string& message);

}  // namespace varn
