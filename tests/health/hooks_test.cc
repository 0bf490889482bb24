// The exception hooks: failure classes, the three slots and what close puts back, and a real
// process that ends through an uncaught exception.
#include "health/hooks.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "core/file_io.h"
#include "health/monitor.h"
#include "health/process_info.h"
#include "health_fixtures.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace varn {

namespace tk {
// The toolkit layer's error as the window sees it: matched by its name only.
struct TclError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace tk
namespace other {
struct TclError : std::logic_error {
  using std::logic_error::logic_error;
};
struct TclErrorX : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace other

namespace {

using testing::FakeClock;
using testing::FakeWall;
using testing::kInstallation;
using testing::TempDir;

TEST(FailureClass, OfEachKindOfError) {
  const struct {
    const char* what;
    std::exception_ptr error;
    FailureClass failure;
  } cases[] = {
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), FailureClass::kMemoryError},
      {"a bad array size", std::make_exception_ptr(std::bad_array_new_length()),
       FailureClass::kMemoryError},
      {"OsError", std::make_exception_ptr(OsError("x")), FailureClass::kOsError},
      {"PermissionError", std::make_exception_ptr(PermissionError("x")), FailureClass::kOsError},
      {"file not found",
       std::make_exception_ptr(std::filesystem::filesystem_error(
           "x", std::make_error_code(std::errc::no_such_file_or_directory))),
       FailureClass::kOsError},
      {"the toolkit's error", std::make_exception_ptr(tk::TclError("x")), FailureClass::kTkError},
      {"any TclError by name", std::make_exception_ptr(other::TclError("x")),
       FailureClass::kTkError},
      {"a longer name", std::make_exception_ptr(other::TclErrorX("x")), FailureClass::kAppError},
      {"ValueError", std::make_exception_ptr(ValueError("x")), FailureClass::kAppError},
      {"not even an exception class", std::make_exception_ptr(42), FailureClass::kAppError},
      {"an end without an exception", nullptr, FailureClass::kAppError},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_class_of(c.error), c.failure) << c.what;
}

// A callback-error chain of its own failure type, like the toolkit layer's.
struct ChainFailure {
  std::string origin;
  std::string message;
  std::exception_ptr error;
};
using ChainHandler = std::function<void(const ChainFailure&)>;

struct FakeChain {
  ChainHandler handler;
  ChainHandler replace(ChainHandler next) {
    std::swap(handler, next);
    return next;
  }
  UiErrorSlot slot() {
    return ui_error_chain_slot<ChainFailure>(
        [this](ChainHandler h) { return replace(std::move(h)); },
        [](const ChainFailure& f) {
          return UiFailure{f.origin, f.message, "", f.error};
        },
        [](const UiFailure& f) {
          return ChainFailure{f.origin, f.message, f.error};
        });
  }
  // What a callback's trampoline does: catch, then hand the failure to the chain.
  void fail_in_callback(const std::function<void()>& body) {
    try {
      body();
    } catch (const std::exception& e) {
      handler({"binding <Button-1> of .b", e.what(), std::current_exception()});
    }
  }
};

class HooksTest : public ::testing::Test {
 protected:
  HooksTest() {
    original_thread_ = replace_thread_error_handler(
        std::make_shared<const ThreadErrorHandler>([this](const ThreadFailure& f) {
          log_.push_back("thread handler");
          (void)f;
        }));
    chain_.handler = [this](const ChainFailure& f) { log_.push_back("reported " + f.message); };
  }
  ~HooksTest() override {
    monitor_.reset();
    replace_thread_error_handler(original_thread_);
  }
  HealthMonitor& make() {
    monitor_ = std::make_unique<HealthMonitor>(
        dir_.path(),
        [this](Json event) {
          log_.push_back("event " + event["code"].get<std::string>());
          events_.push_back(event);
          if (sink_throws_) throw OsError("down");
          return true;
        },
        HealthCollaborators{.clock = clock_.as_clock(), .wall = wall_.as_wall()});
    monitor_->bind(Json{{"event", "start"}}, kInstallation);
    return *monitor_;
  }

  TempDir dir_;
  FakeClock clock_;
  FakeWall wall_{1700000000.75};
  FakeChain chain_;
  std::vector<std::string> log_;
  std::vector<Json> events_;
  bool sink_throws_ = false;
  std::shared_ptr<const ThreadErrorHandler> original_thread_;
  std::unique_ptr<HealthMonitor> monitor_;
};

[[noreturn]] void raise_in_marked_code() {
  StackMark mark;
  throw ValueError("Broken callback.");
}

TEST_F(HooksTest, ACallbackErrorIsRecordedThenTheUiStoppedThenTheReporterCalled) {
  HealthMonitor& m = make();
  m.install_hooks(chain_.slot(), [this] {
    log_.push_back("stop");
    throw OsError("stop failed too");
  });
  ASSERT_EQ(m.hooks().size(), 3u);
  EXPECT_EQ(m.hooks()[2].owner, "window root");

  chain_.fail_in_callback(raise_in_marked_code);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"event exception", "stop", "reported Broken callback."}));
  const Json& health = events_.at(0)["health"];
  EXPECT_EQ(health["failure"], "app_error");
  EXPECT_EQ(health["fault_time"], 1700000000);
  EXPECT_EQ(health["stack"].size(), 1u) << "the chain the exception left";
  EXPECT_FALSE(m.state().fatal.load());
  EXPECT_FALSE((*read_json_file(m.path(), 1 << 20))["clean"]);

  // The toolkit's own background error carries no exception and no stack.
  log_.clear();
  chain_.handler({"background", "invalid command name \"x\"", nullptr});
  EXPECT_EQ(events_.at(1)["health"]["failure"], "tk_error");
  EXPECT_EQ(events_.at(1)["health"]["stack"], Json::array());
  EXPECT_EQ(log_.back(), "reported invalid command name \"x\"");
}

TEST_F(HooksTest, CloseRestoresEveryHookThatIsStillInPlace) {
  const std::terminate_handler terminate_before = std::get_terminate();
  const auto thread_before = thread_error_handler();
  HealthMonitor& m = make();
  m.install_hooks(chain_.slot());
  EXPECT_NE(std::get_terminate(), terminate_before);
  EXPECT_NE(thread_error_handler(), thread_before);
  m.close();
  EXPECT_EQ(std::get_terminate(), terminate_before);
  EXPECT_EQ(thread_error_handler(), thread_before);
  chain_.handler({"command", "after close", nullptr});
  EXPECT_EQ(log_, std::vector<std::string>{"reported after close"}) << "the original reporter";
  m.close();  // the hooks are found restored already
  EXPECT_EQ(std::get_terminate(), terminate_before);
}

TEST_F(HooksTest, CloseLeavesHandlersThatOthersInstalledOverTheHooks) {
  const std::terminate_handler terminate_before = std::get_terminate();
  HealthMonitor& m = make();
  m.install_hooks(chain_.slot());
  const auto later_thread = std::make_shared<const ThreadErrorHandler>([](const ThreadFailure&) {});
  replace_thread_error_handler(later_thread);
  chain_.replace([this](const ChainFailure&) { log_.push_back("later reporter"); });
  m.close();
  EXPECT_EQ(std::get_terminate(), terminate_before) << "still ours: put back";
  EXPECT_EQ(thread_error_handler(), later_thread);
  chain_.handler({"command", "x", nullptr});
  EXPECT_EQ(log_, std::vector<std::string>{"later reporter"});
}

TEST_F(HooksTest, AnErrorThatEndsAProgramThreadIsRecordedAsNotFatal) {
  HealthMonitor& m = make();
  m.install_hooks({});
  EXPECT_EQ(m.hooks().size(), 2u) << "no window slot handed over";
  start_program_thread(AtExit::kJoin, raise_in_marked_code).join();
  EXPECT_EQ(log_, (std::vector<std::string>{"event exception", "thread handler"}));
  EXPECT_EQ(events_.at(0)["health"]["failure"], "app_error");
  EXPECT_EQ(events_.at(0)["health"]["stack"].size(), 1u);
  EXPECT_FALSE(m.state().fatal.load());
  m.close();
  EXPECT_TRUE((*read_json_file(m.path(), 1 << 20))["clean"]) << "closed, nothing fatal";
}

TEST_F(HooksTest, AFailingEventLeavesTheRecordSetAndTheFileUnwritten) {
  HealthMonitor& m = make();
  sink_throws_ = true;
  const std::vector<CodeFrame> chain = {{"/w/src/session/click_session.cc", "step", 12}};
  m.exception(std::make_exception_ptr(OsError("disk")), chain);
  EXPECT_EQ(m.state().failure.load(), FailureClass::kOsError);
  EXPECT_EQ(m.state().fault_time.load(), 1700000000);
  EXPECT_EQ(m.state().stack.load()->at(0)["function"], "step");
  EXPECT_FALSE(std::filesystem::exists(m.path()));
}

// Throws out of a noexcept function: the process ends through std::terminate.
void (*volatile raise_fn)() = raise_in_marked_code;
void ends_the_process() noexcept { raise_fn(); }

TEST(UncaughtException, LeavesAnUncleanFileThatTheNextStartReports) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    auto* m = new HealthMonitor(dir.path(), [](Json) { return true; });
    m->bind(Json{{"event", "start"}}, kInstallation);
    m->install_hooks({});
    m->persist();
    ends_the_process();
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGABRT) << "the previous handler still ended the process";

  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const Json file = *read_json_file(files[0], 1 << 20);
  EXPECT_EQ(file["pid"], child);
  EXPECT_FALSE(file["clean"]);
  EXPECT_EQ(file["health"]["failure"], "app_error");
  EXPECT_GT(file["health"]["fault_time"], 0);

  testing::SinkLog sink;
  HealthMonitor next(dir.path(), sink.sink());
  next.bind(Json{{"event", "start"}}, kInstallation);
  next.replay();
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0]["code"], "unclean_exit");
  EXPECT_EQ(sink.events[0]["health"]["prior_session"], true);
  EXPECT_EQ(sink.events[0]["health"]["failure"], "app_error");
}

}  // namespace
}  // namespace varn
