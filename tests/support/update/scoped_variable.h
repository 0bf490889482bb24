// Sets (or removes) one environment variable of the test process for the object's lifetime and
// puts the earlier state back afterwards.
//
//   ScopedVariable local("LOCALAPPDATA", dir.path().string());
//   ScopedVariable none("LOCALAPPDATA", std::nullopt);
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace varn::testing {

class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    set(value);
  }
  ~ScopedVariable() { set(saved_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace varn::testing
