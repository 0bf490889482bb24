#include "desktop/exit_hooks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace varn {
namespace {

TEST(ExitHooks, RunsEachLiveRegistrationOnceNewestFirst) {
  ExitHooks hooks;
  std::string order;
  ExitHookRegistration a = hooks.add([&] { order += "a"; });
  ExitHookRegistration b = hooks.add([&] { throw std::runtime_error("boom"); });
  ExitHookRegistration c = hooks.add([&] { order += "c"; });
  {
    ExitHookRegistration dropped = hooks.add([&] { order += "x"; });
  }
  hooks.run();
  hooks.run();
  EXPECT_EQ(order, "ca");  // a throwing hook does not stop the older ones
  EXPECT_EQ(hooks.size(), 0u);
}

TEST(ExitHooks, AMovedRegistrationUnregistersOnceFromItsNewOwner) {
  ExitHooks hooks;
  int runs = 0;
  ExitHookRegistration moved;
  {
    ExitHookRegistration first = hooks.add([&] { ++runs; });
    moved = std::move(first);
  }
  EXPECT_EQ(hooks.size(), 1u);
  moved.reset();
  EXPECT_EQ(hooks.size(), 0u);
  hooks.run();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace varn
