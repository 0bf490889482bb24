// Scripted random choices: the values a test wants an injected random callable to return, in
// order. Running out of script fails the test loudly rather than inventing a value.
//
//   ScriptedRandom<double> uniform({0.0, 0.5, 1.0});
//   auto pick = uniform.as_function();   // std::function<double()>
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <utility>

namespace varn::testing {

template <typename T>
class ScriptedRandom {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::initializer_list<T> values) : values_(values) {}
  void push(T value) { values_.push_back(std::move(value)); }
  std::size_t remaining() const { return values_.size(); }
  std::size_t drawn() const { return drawn_; }

  T next() {
    if (values_.empty()) throw std::logic_error("scripted random ran out of values");
    T v = std::move(values_.front());
    values_.pop_front();
    ++drawn_;
    return v;
  }

  template <typename... Args>
  std::function<T(Args...)> as_function() {
    return [this](Args...) { return next(); };
  }

 private:
  std::deque<T> values_;
  std::size_t drawn_ = 0;
};

}  // namespace varn::testing
