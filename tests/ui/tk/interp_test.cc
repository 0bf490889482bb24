// The interpreter owner: calls and their errors, the callback trampoline, bindings, the
// callback-error chain, the thread rule and the message box.
#include "ui/tk/interp.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "ui/tk/photo.h"
#include "ui/tk/timer.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"

namespace varn::tk {
namespace {

using ::testing::HasSubstr;

class InterpTest : public test::TkTest {
 protected:
  // Collects what reaches the callback-error chain instead of standard error.
  void collect_failures() {
    tk.replace_error_handler([this](const CallbackFailure& f) { failures.push_back(f); });
  }
  std::vector<CallbackFailure> failures;
};

TEST_F(InterpTest, FailedCallCarriesResultAndErrorInfo) {
  try {
    tk.call({"error", "went wrong"});
    FAIL() << "no error";
  } catch (const TclError& e) {
    EXPECT_STREQ(e.what(), "went wrong");
    EXPECT_EQ(e.result(), "went wrong");
    EXPECT_THAT(e.error_info(), HasSubstr("while executing"));
    EXPECT_THAT(e.error_info(), HasSubstr("error {went wrong}"));
  }
  EXPECT_THROW(tk.call({"no_such_command", "x"}), TclError);
  EXPECT_THROW(tk.call({"break"}), TclError);
  // The interpreter is untouched by the failures: the next call sees a clean result.
  EXPECT_EQ(tk.call({"set", "x", "1"}).text(), "1");
}

TEST_F(InterpTest, WordsOfEveryKindBecomeOneValueEach) {
  EXPECT_EQ(tk.call({"list", 7, -3LL, 2.5, true, "a b", List{1, List{"x y", "z"}}}).texts(),
            (std::vector<std::string>{"7", "-3", "2.5", "1", "a b", "1 {{x y} z}"}));
  const Obj kept = tk.call({"list", "a", "b"});
  EXPECT_EQ(tk.call({"llength", kept}).to_int(), 2);
  EXPECT_THROW(Obj::from_text("seven").to_int(), TclError);
  EXPECT_THROW(Obj::from_text("maybe").to_bool(), TclError);
}

TEST_F(InterpTest, WidgetPathsAreGeneratedUnderTheirParent) {
  const Widget frame = tk.root().child("ttk::frame");
  const Widget button = frame.child("ttk::button", {{"-text", "Go"}});
  const Widget other = frame.child("ttk::button");
  // Tcl's own regexp: GoogleTest's regular expressions on Windows have no character classes.
  EXPECT_TRUE(tk.call({"regexp", "^\\.frame[0-9]+$", frame}).to_bool()) << frame.path();
  EXPECT_THAT(button.path(), ::testing::StartsWith(frame.path() + ".button"));
  EXPECT_NE(button.path(), other.path());
  EXPECT_EQ(tk.call({"winfo", "class", button}).text(), "TButton");
  EXPECT_EQ(tk.call({"winfo", "parent", button}).text(), frame.path());
  EXPECT_THROW(frame.child("ttk::button", {{"-no-such-option", 1}}), TclError);
}

TEST_F(InterpTest, CommandsReceiveTheWordsTclAppends) {
  std::vector<std::string> got;
  const Obj cmd = tk.call({"concat", Command([&](const Command::Args& a) { got = a; }),
                           List{"a b", "{", "\xE2\x86\x92"}});
  tk.call({"uplevel", "#0", cmd});
  EXPECT_EQ(got, (std::vector<std::string>{"a b", "{", "\xE2\x86\x92"}));
}

TEST_F(InterpTest, WidgetCommandsGoWithTheirWidget) {
  auto token = std::make_shared<int>(0);
  const Widget frame = tk.root().child("ttk::frame");
  const Widget button = frame.child("ttk::button", {{"-command", Command([token] { ++*token; })}});
  button.call({"invoke"});
  EXPECT_EQ(*token, 1);
  EXPECT_EQ(token.use_count(), 2);

  // Setting the option again releases the command it held.
  button.configure({{"-command", Command([token] { *token += 10; })}});
  EXPECT_EQ(token.use_count(), 2);
  button.call({"invoke"});
  EXPECT_EQ(*token, 11);

  tk.bind(button.path(), "<<Probe>>", [token](const Event&) { return EventFlow::kContinue; });
  EXPECT_EQ(token.use_count(), 3);
  frame.destroy();  // the button goes with its parent, and with it every callback it held
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(InterpTest, CallbackMayDestroyItsOwnWidget) {
  int runs = 0;
  const Widget button = tk.root().child("ttk::button");
  button.configure({{"-command", Command([&] {
                       button.destroy();
                       ++runs;
                     })}});
  button.call({"invoke"});
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(button.exists());
}

// Each kind of callback, made to throw from inside the event loop.
using Vars = std::vector<std::unique_ptr<StringVar>>;
struct ThrowingCase {
  const char* name;
  const char* origin;
  void (*arrange)(Interp& tk, TkScheduler& timers, Vars& vars);
};

const ThrowingCase kThrowingCases[] = {
    {"command", "command -command of .button",
     [](Interp& tk, TkScheduler&, Vars&) {
       const Widget b = tk.root().child(
           "ttk::button", {{"-command", Command([] { throw std::runtime_error("boom"); })}});
       tk.call({"after", "idle", List{b, "invoke"}});
     }},
    {"binding", "binding <<Boom>> of .frame",
     [](Interp& tk, TkScheduler&, Vars&) {
       const Widget f = tk.root().child("ttk::frame");
       tk.bind(f.path(), "<<Boom>>",
               [](const Event&) -> EventFlow { throw std::runtime_error("boom"); });
       tk.call({"event", "generate", f, "<<Boom>>", "-when", "tail"});
     }},
    {"trace", "write trace of ::varn::var",
     [](Interp& tk, TkScheduler&, Vars& vars) {
       auto& var = vars.emplace_back(std::make_unique<StringVar>(tk));
       var->on_write([] { throw std::runtime_error("boom"); });
       tk.call({"after", "idle", List{"set", *var, "written"}});
     }},
    {"timer", "timer",
     [](Interp&, TkScheduler& timers, Vars&) {
       timers.after(0, [] { throw std::runtime_error("boom"); });
     }},
};

TEST_F(InterpTest, ThrowingCallbacksReachTheChainAndTheLoopGoesOn) {
  collect_failures();
  for (const ThrowingCase& c : kThrowingCases) {
    SCOPED_TRACE(c.name);
    failures.clear();
    TkScheduler timers(tk);
    Vars vars;
    c.arrange(tk, timers, vars);
    bool later = false;
    timers.after(20, [&] { later = true; });
    ASSERT_TRUE(pump_until([&] { return later; }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, "boom");
    EXPECT_THAT(failures[0].origin, HasSubstr(c.origin));
    EXPECT_TRUE(failures[0].error);
  }
}

TEST_F(InterpTest, TclBackgroundErrorsReachTheChain) {
  collect_failures();
  tk.call({"after", "idle", List{"error", "tcl side"}});
  ASSERT_TRUE(pump_until([&] { return !failures.empty(); }));
  EXPECT_EQ(failures[0].message, "tcl side");
  EXPECT_THAT(failures[0].error_info, HasSubstr("error {tcl side}"));
  EXPECT_FALSE(failures[0].error);
}

TEST_F(InterpTest, HandlersChainAndTheFirstWritesOneLine) {
  std::vector<std::string> seen;
  ErrorHandler first = tk.replace_error_handler([&](const CallbackFailure& f) {
    seen.push_back("health: " + f.message);
    first(f);  // pass it on to the handler that was in place
  });
  const Widget b = tk.root().child(
      "ttk::button", {{"-command", Command([] { throw std::runtime_error("two\nlines"); })}});
  ::testing::internal::CaptureStderr();
  b.call({"invoke"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen, std::vector<std::string>{"health: two\nlines"});
  EXPECT_EQ(err, "Error in a Tk callback (command -command of " + b.path() + "): two lines\n");

  // A handler that throws is itself reported; nothing crosses the Tcl frame.
  tk.replace_error_handler([](const CallbackFailure&) { throw std::logic_error("handler"); });
  ::testing::internal::CaptureStderr();
  b.call({"invoke"});
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("handler"));
}

TEST_F(InterpTest, BreakStopsTheLaterTags) {
  for (const EventFlow flow : {EventFlow::kContinue, EventFlow::kBreak}) {
    std::vector<std::string> ran;
    const Widget b = tk.root().child("ttk::button");
    tk.bind(b.path(), "<<Probe>>", [&](const Event& e) {
      ran.push_back(e.widget);
      return flow;
    });
    tk.bind(".", "<<Probe>>", [&](const Event&) {
      ran.push_back("root");
      return EventFlow::kContinue;
    });
    tk.call({"event", "generate", b, "<<Probe>>"});
    if (flow == EventFlow::kBreak) {
      EXPECT_EQ(ran, std::vector<std::string>{b.path()});
    } else {
      EXPECT_EQ(ran, (std::vector<std::string>{b.path(), "root"}));
    }
  }
}

TEST_F(InterpTest, RebindingReplacesAndUnbindRemoves) {
  tk.update();  // Tk drops events generated on "." before it is first mapped
  std::vector<int> ran;
  tk.bind(".", "<<Probe>>", [&](const Event&) {
    ran.push_back(1);
    return EventFlow::kContinue;
  });
  tk.bind(".", "<<Probe>>", [&](const Event&) {
    ran.push_back(2);
    return EventFlow::kContinue;
  });
  tk.call({"event", "generate", ".", "<<Probe>>"});
  tk.unbind(".", "<<Probe>>");
  tk.call({"event", "generate", ".", "<<Probe>>"});
  EXPECT_EQ(ran, std::vector<int>{2});
  EXPECT_THROW(tk.bind(".", "<NoSuchEvent>", [](const Event&) { return EventFlow::kContinue; }),
               TclError);
}

TEST_F(InterpTest, WheelButtonsAreDeltas) {
  const Widget f = tk.root().child("ttk::frame", {{"-width", 50}, {"-height", 50}});
  tk.call({"pack", f});
  test::show(tk, tk.root());
  std::vector<int> deltas;
  tk.bind_wheel(f.path(), [&](const Event& e) {
    deltas.push_back(e.delta);
    return EventFlow::kBreak;
  });
  tk.call({"event", "generate", f, "<Button-4>", "-x", 5, "-y", 5});
  tk.call({"event", "generate", f, "<Button-5>", "-x", 5, "-y", 5});
  tk.call({"event", "generate", f, "<MouseWheel>", "-delta", -240});
  EXPECT_EQ(deltas, (std::vector<int>{120, -120, -240}));
}

TEST_F(InterpTest, BindingsReceiveTheEventFields) {
  const Widget f = tk.root().child("ttk::frame");
  Event got;
  tk.bind(f.path(), "<Configure>", [&](const Event& e) {
    got = e;
    return EventFlow::kContinue;
  });
  tk.call({"place", f, "-x", 0, "-y", 0, "-width", 123, "-height", 45});
  test::show(tk, tk.root());
  EXPECT_EQ(got.widget, f.path());
  EXPECT_EQ(got.width, 123);
  EXPECT_EQ(got.height, 45);

  tk.bind(f.path(), "<KeyPress>", [&](const Event& e) {
    got = e;
    return EventFlow::kContinue;
  });
  tk.call({"focus", "-force", f});
  tk.call({"event", "generate", f, "<KeyPress>", "-keysym", "braceleft"});
  EXPECT_EQ(got.keysym, "braceleft");
  EXPECT_EQ(got.text, "{");
}

TEST_F(InterpTest, OtherThreadsAreRefused) {
  StringVar var(tk, "kept");
  TkScheduler timers(tk);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"call",
       [&] {
         tk.call({"set", "x", "1"});
       }},
      {"variable read", [&] { var.get(); }},
      {"variable write", [&] { var.set("changed"); }},
      {"new variable", [&] { BoolVar other(tk); }},
      {"timer", [&] { timers.after(1, [] {}); }},
      {"bind", [&] { tk.bind(".", "<<X>>", [](const Event&) { return EventFlow::kContinue; }); }},
      {"widget", [&] { tk.root().child("ttk::label"); }},
      {"photo", [&] { Photo p(tk, 2, 2); }},
  };
  for (const auto& [name, fn] : calls) {
    bool refused = false;
    std::thread other([&] {
      try {
        fn();
      } catch (const WrongThreadError&) {
        refused = true;
      }
    });
    other.join();
    EXPECT_TRUE(refused) << name;
  }
  EXPECT_EQ(var.get(), "kept");
  EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(InterpTest, MessageBoxGoesThroughTheReplaceableFunction) {
  std::vector<MessageBox> shown;
  tk.replace_message_box([&](const MessageBox& box) { shown.push_back(box); });
  tk.show_message_box(
      {.title = "Varnlo setup", .message = "Previous Varnlo folder was not found."});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].icon, "error");
  EXPECT_EQ(shown[0].title, "Varnlo setup");
  EXPECT_EQ(shown[0].message, "Previous Varnlo folder was not found.");
}

TEST_F(InterpTest, HeldPhotosLiveWithTheInterpreter) {
  std::string name;
  {
    Photo kept(tk, 3, 3);
    name = kept.name();
    tk.hold(std::move(kept));
  }
  EXPECT_THAT(tk.call({"image", "names"}).texts(), ::testing::Contains(name));
  {
    Photo dropped(tk, 3, 3);
    name = dropped.name();
  }
  EXPECT_THAT(tk.call({"image", "names"}).texts(), ::testing::Not(::testing::Contains(name)));
}

}  // namespace
}  // namespace varn::tk
