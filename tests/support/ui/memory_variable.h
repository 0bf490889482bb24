// A window variable held in memory, for tests of the flows and run control.
//
//   MemoryVariable<std::string> hint{"Stopped"};
//   flows_that_write(hint);
//   EXPECT_EQ(hint.value, "Dialog capture saved for this session. No typing or clicking was
//   sent."); EXPECT_EQ(hint.writes, 1);
//   EXPECT_EQ(rate.reads, 0);   // the flow never looked at the rate
#pragma once

#include <utility>

#include "ui/ports/variables.h"

namespace varn::test {

template <class T>
class MemoryVariable final : public ui::Variable<T> {
 public:
  explicit MemoryVariable(T initial = T{}) : value(std::move(initial)) {}
  T get() const override {
    ++reads;
    return value;
  }
  void set(const T& v) override {
    value = v;
    ++writes;
  }

  T value;
  int writes = 0;
  mutable int reads = 0;
};

}  // namespace varn::test
