#include "desktop/exit_hooks.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace varn {

ExitHookRegistration::ExitHookRegistration(ExitHookRegistration&& other) noexcept
    : hooks_(std::exchange(other.hooks_, nullptr)), id_(other.id_) {}

ExitHookRegistration& ExitHookRegistration::operator=(ExitHookRegistration&& other) noexcept {
  if (this != &other) {
    reset();
    hooks_ = std::exchange(other.hooks_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void ExitHookRegistration::reset() noexcept {
  if (hooks_ != nullptr) std::exchange(hooks_, nullptr)->remove(id_);
}

ExitHooks& ExitHooks::process() {
  // Never destroyed: std::atexit may run it after static destructors have begun.
  static ExitHooks* const hooks = [] {
    auto* created = new ExitHooks;
    std::atexit([] { ExitHooks::process().run(); });
    return created;
  }();
  return *hooks;
}

ExitHookRegistration ExitHooks::add(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  hooks_.emplace(id, std::move(fn));
  return ExitHookRegistration(this, id);
}

void ExitHooks::run() noexcept {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex_);
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) due.push_back(std::move(it->second));
    hooks_.clear();
  }
  for (auto& fn : due) {
    try {
      fn();
    } catch (...) {
    }
  }
}

std::size_t ExitHooks::size() const {
  std::lock_guard lock(mutex_);
  return hooks_.size();
}

void ExitHooks::remove(std::uint64_t id) noexcept {
  std::lock_guard lock(mutex_);
  hooks_.erase(id);
}

}  // namespace varn
