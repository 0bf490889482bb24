#include "health/stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace varn {
namespace {

TEST(BareFunctionName, TakesTheNameOutOfTheCompilersSignature) {
  const struct {
    const char* signature;
    const char* name;
  } cases[] = {
      {"void varn::HealthMonitor::tick()", "tick"},
      {"void varn::f(int)", "f"},
      {"int main(int, char**)", "main"},
      {"static void varn::{anonymous}::Foo::s()", "s"},
      {"const char* varn::B<T>::m() const [with T = int]", "m"},
      {"std::vector<int> varn::g(const std::map<int, int>&)", "g"},
      {"T varn::get(T) [with T = int]", "get"},
      {"void varn::run() noexcept", "run"},
      {"varn::f(int)::<lambda()>", "<lambda>"},
      {"varn::f(int)::<lambda(auto:11)> [with auto:11 = int]", "<lambda>"},
      {"varn::{anonymous}::Foo::~Foo()", "~Foo"},
      {"bool varn::Foo::operator()(int) const", "operator()"},
      {"not a signature", "not a signature"},
  };
  for (const auto& c : cases) EXPECT_EQ(bare_function_name(c.signature), c.name) << c.signature;
}

Json entry(const char* module, const char* function, std::int64_t line) {
  return {{"module", module}, {"function", function}, {"line", line}};
}

TEST(StackLocations, NamesOnlyOurModulesAndValidFunctions) {
  const std::string long_name(65, 'f');
  const std::vector<CodeFrame> chain = {
      {"/work/src/session/click_session.cc", "step", 120},
      {"C:\\build\\src\\desktop\\desktop.cc", "click", 7},
      {"/usr/include/c++/12/bits/std_function.h", "_M_invoke", 290},
      {"/work/src/health/watchdog.cc", "<lambda>", 2000000},
      {"/work/src/update/fetch.cc", long_name, 5},
      {"/work/src/ui/window/app.cc", "~VarnApp", -3},
      {"/work/tests/health/stack_test.cc", "TestBody", 9},
  };
  EXPECT_EQ(stack_locations(chain),
            Json::array({entry("varn_clicker", "step", 120), entry("varn_native", "click", 7),
                         entry("runtime", "runtime", 0), entry("varn_health", "<lambda>", 1000000),
                         entry("varn_updates", "runtime", 5), entry("varn_clicker", "runtime", 0),
                         entry("runtime", "runtime", 0)}));
  // Keys in this order.
  const Json first = stack_locations(chain).at(0);
  EXPECT_EQ(first.begin().key(), "module");
}

TEST(StackLocations, OfALongChainOnlyTheEightInnermost) {
  std::vector<CodeFrame> chain;
  for (int i = 0; i < 20; ++i) chain.push_back({"src/core/x.cc", "f", i});
  const Json entries = stack_locations(chain);
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0]["line"], 0);
  EXPECT_EQ(entries[7]["line"], 7);
  EXPECT_EQ(stack_locations({}), Json::array());
}

// Marks at known lines, four calls deep.
int line_of_inner = 0;
[[noreturn]] void inner_raises() {
  StackMark mark;
  line_of_inner = __LINE__ + 1;
  mark.at();
  throw std::runtime_error("deep");
}
void level3() {
  StackMark mark;
  inner_raises();
}
void level2() {
  StackMark mark;
  level3();
}
void level1() {
  StackMark mark;
  level2();
}

TEST(StackMark, AnExceptionLeavesTheChainItWasRaisedAt) {
  EXPECT_TRUE(take_thrown_chain().empty());
  try {
    level1();
  } catch (const std::runtime_error&) {
  }
  const std::vector<CodeFrame> chain = take_thrown_chain();
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[0].function, "inner_raises");
  EXPECT_EQ(chain[0].line, line_of_inner);
  EXPECT_EQ(chain[1].function, "level3");
  EXPECT_EQ(chain[3].function, "level1");
  EXPECT_TRUE(std::string(chain[0].file).ends_with("stack_test.cc"));
  EXPECT_TRUE(take_thrown_chain().empty()) << "taken once";
  EXPECT_EQ(this_thread_stack()->depth(), 0u);

  // Handled, then normal code enters a mark: the kept chain is forgotten.
  try {
    level1();
  } catch (const std::runtime_error&) {
  }
  { StackMark other; }
  EXPECT_TRUE(take_thrown_chain().empty());
}

void nest(int levels, const std::function<void()>& at_bottom) {
  StackMark mark;
  if (levels > 1) {
    nest(levels - 1, at_bottom);
  } else {
    at_bottom();
  }
}

TEST(StackMark, TheInnermostEightSurviveDeeperNestingAndComeBackAfterIt) {
  std::vector<CodeFrame> at_twelve, at_three;
  nest(3, [&] {
    at_three = current_chain();
    nest(9, [&] { at_twelve = current_chain(); });
    EXPECT_EQ(current_chain().size(), 3u);
  });
  EXPECT_EQ(at_twelve.size(), 8u);
  ASSERT_EQ(at_three.size(), 3u);
  for (const CodeFrame& f : at_three) EXPECT_EQ(f.function, "nest");
}

TEST(ThreadStack, AnotherThreadCopiesTheFramesOfAThreadThatIsBusy) {
  std::shared_ptr<ThreadStack> stack;
  std::atomic<bool> ready{false}, release{false};
  std::thread busy([&] {
    stack = this_thread_stack();
    nest(2, [&] {
      ready = true;
      while (!release) std::this_thread::yield();
    });
  });
  while (!ready) std::this_thread::yield();
  const std::vector<CodeFrame> seen = stack->frames();
  release = true;
  busy.join();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].function, "nest");
  EXPECT_EQ(stack->depth(), 0u) << "the copy outlives the marks";
}

}  // namespace
}  // namespace varn
