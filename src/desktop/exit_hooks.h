// Functions to run once when the program ends. The process-wide set runs from std::atexit; a
// registration is a handle whose destruction takes the function out again, so an object that
// registers a member function never leaves a hook that points at a destroyed object.
//
//   ExitHookRegistration hook = ExitHooks::process().add([this] { release(); });
//   // at normal process exit the function runs once, unless it was taken out:
//   hook = {};
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace varn {

class ExitHooks;

// Move-only handle of one registered function; destroying or resetting it unregisters it.
class ExitHookRegistration {
 public:
  ExitHookRegistration() = default;
  ExitHookRegistration(ExitHookRegistration&& other) noexcept;
  ExitHookRegistration& operator=(ExitHookRegistration&& other) noexcept;
  ExitHookRegistration(const ExitHookRegistration&) = delete;
  ExitHookRegistration& operator=(const ExitHookRegistration&) = delete;
  ~ExitHookRegistration() { reset(); }

  void reset() noexcept;
  explicit operator bool() const { return hooks_ != nullptr; }

 private:
  friend class ExitHooks;
  ExitHookRegistration(ExitHooks* hooks, std::uint64_t id) : hooks_(hooks), id_(id) {}
  ExitHooks* hooks_ = nullptr;
  std::uint64_t id_ = 0;
};

class ExitHooks {
 public:
  ExitHooks() = default;
  ExitHooks(const ExitHooks&) = delete;
  ExitHooks& operator=(const ExitHooks&) = delete;

  // The set that runs at normal process exit. It lives until the very end of the process.
  static ExitHooks& process();

  // Registers `fn`; it runs once, at run(), unless the registration is dropped first. The set must
  // outlive the registration.
  [[nodiscard]] ExitHookRegistration add(std::function<void()> fn);

  // Runs every function still registered, newest first, once each, and forgets them. A function's
  // exception is swallowed: the program is ending and the other hooks must still run.
  void run() noexcept;

  std::size_t size() const;

 private:
  friend class ExitHookRegistration;
  void remove(std::uint64_t id) noexcept;

  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::function<void()>> hooks_;
  std::uint64_t next_id_ = 1;
};

}  // namespace varn
