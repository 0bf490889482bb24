// String and boolean variables: one write trace each, its callbacks in registration order,
// whoever writes.
#include "ui/tk/variable.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ui/tk/tk_test.h"
#include "ui/tk/widget.h"

namespace varn::tk {
namespace {

class VariableTest : public test::TkTest {};

TEST_F(VariableTest, CallbacksRunInRegistrationOrderOncePerWrite) {
  StringVar rate(tk, "8");
  BoolVar vary(tk);
  std::vector<std::string> ran;
  rate.on_write([&] { ran.push_back("save"); });
  rate.on_write([&] { ran.push_back("summary"); });
  vary.on_write([&] { ran.push_back("vary"); });

  rate.set("8");  // the same value is still a write
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "summary"}));

  ran.clear();
  const Widget entry = tk.root().child("ttk::entry", {{"-textvariable", rate}});
  entry.call({"insert", "end", "5"});  // a widget writes through Tcl
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "summary"}));
  EXPECT_EQ(rate.get(), "85");

  ran.clear();
  const Widget box = tk.root().child("ttk::checkbutton", {{"-variable", vary}});
  box.call({"invoke"});
  EXPECT_EQ(ran, std::vector<std::string>{"vary"});
  EXPECT_TRUE(vary.get());
  EXPECT_TRUE(box.call({"instate", List{"selected"}}).to_bool());
}

TEST_F(VariableTest, AThrowingCallbackDoesNotStopTheOthers) {
  std::vector<std::string> failures;
  tk.replace_error_handler([&](const CallbackFailure& f) { failures.push_back(f.message); });
  StringVar name(tk);
  std::vector<int> ran;
  name.on_write([&] { ran.push_back(1); });
  name.on_write([] { throw std::runtime_error("refresh failed"); });
  name.on_write([&] { ran.push_back(3); });
  name.set("Shop");
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(failures, std::vector<std::string>{"refresh failed"});
  EXPECT_EQ(name.get(), "Shop");  // the write itself stands
}

TEST_F(VariableTest, BooleanReadsTclBooleansAndRefusesOtherText) {
  BoolVar on(tk, true);
  EXPECT_TRUE(on.get());
  EXPECT_EQ(tk.call({"set", on}).text(), "1");
  struct Case {
    const char* text;
    bool value;
  };
  for (const Case c : {Case{"0", false}, {"1", true}, {"yes", true}, {"false", false}}) {
    tk.call({"set", on, c.text});
    EXPECT_EQ(on.get(), c.value) << c.text;
  }
  tk.call({"set", on, "maybe"});
  EXPECT_THROW(on.get(), TclError);
}

TEST_F(VariableTest, TheTclVariableGoesWithTheObject) {
  std::string name;
  int writes = 0;
  {
    StringVar kept(tk, "a");
    kept.on_write([&] { ++writes; });
    StringVar moved = std::move(kept);
    name = moved.name();
    moved.set("b");  // the trace moved with it
    EXPECT_EQ(writes, 1);
  }
  EXPECT_FALSE(tk.call({"info", "exists", name}).to_bool());
  tk.call({"set", name, "c"});  // a new Tcl variable of that name: no trace of ours
  EXPECT_EQ(writes, 1);

  StringVar a(tk), b(tk);
  EXPECT_NE(a.name(), b.name());
}

}  // namespace
}  // namespace varn::tk
