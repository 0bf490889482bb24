// The diagnostic reporter with injected transports and shrunk waits, on its real sender thread.
#include "health/reporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "health/process_info.h"

namespace varn {
namespace {

using Steady = std::chrono::steady_clock;

// A transport that keeps every call (the event's "n" and when), answers with `answer(n, try)`
// and can hold every call until released.
class FakeTransport {
 public:
  std::function<void(int n, int attempt)> answer = [](int, int) {};

  Transport transport() {
    return [this](std::string_view action, const Json& body) {
      std::unique_lock lock(mutex_);
      EXPECT_EQ(action, "diagnostics");
      bodies_.push_back(body);
      const int n = body["events"][0]["n"];
      const int attempt = static_cast<int>(
          std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.n == n; }));
      calls_.push_back({n, Steady::now()});
      changed_.notify_all();
      changed_.wait(lock, [this] { return !hold_; });
      lock.unlock();
      answer(n, attempt + 1);
    };
  }
  void hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
    }
    changed_.notify_all();
  }
  // Waits up to `seconds` for at least `count` calls; the event numbers called so far.
  std::vector<int> wait_for_calls(std::size_t count, double seconds = 5) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return calls_.size() >= count; });
    std::vector<int> ns;
    for (const Call& c : calls_) ns.push_back(c.n);
    return ns;
  }
  double seconds_between(std::size_t a, std::size_t b) {
    std::lock_guard lock(mutex_);
    return std::chrono::duration<double>(calls_.at(b).at - calls_.at(a).at).count();
  }
  std::vector<Json> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  struct Call {
    int n;
    Steady::time_point at;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
  std::vector<Json> bodies_;
  bool hold_ = false;
};

Json event(int n) { return {{"event", "stop"}, {"n", n}}; }

// Waits up to 5 s until no more program threads run than `count` (closed senders end on their
// own a poll later).
void wait_for_threads(std::int64_t count) {
  const auto deadline = Steady::now() + std::chrono::seconds(5);
  while (live_program_threads() > count && Steady::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class ReporterTest : public ::testing::Test {
 protected:
  ReporterTest() : threads_before_(live_program_threads()) {}
  ~ReporterTest() override {
    transport_.release();
    wait_for_threads(threads_before_);  // so no test leaves a sender behind
  }
  std::unique_ptr<DiagnosticReporter> make(double retry_seconds = 0.05, bool start_worker = true) {
    return std::make_unique<DiagnosticReporter>("00112233445566778899aabbccddeeff",
                                                transport_.transport(),
                                                ReporterOptions{.version = "1.19.22",
                                                                .start_worker = start_worker,
                                                                .poll_seconds = 0.01,
                                                                .retry_seconds = retry_seconds});
  }

  FakeTransport transport_;
  const std::int64_t threads_before_;
};

TEST_F(ReporterTest, AStuckPostLetsTheQueueFillAndThenCountsEveryRefusal) {
  transport_.hold();
  auto r = make();
  ASSERT_TRUE(r->submit_for(event(0)));
  ASSERT_EQ(transport_.wait_for_calls(1).size(), 1u) << "the sender took the first event";
  for (int n = 1; n <= 128; ++n) ASSERT_TRUE(r->submit_for(event(n))) << n;
  EXPECT_EQ(r->queued(), 128u);
  EXPECT_FALSE(r->submit_for(event(129)));  // the 130th
  EXPECT_EQ(r->dropped(), 1);
  EXPECT_FALSE(r->submit(event(130)));
  EXPECT_EQ(r->dropped(), 2);
  EXPECT_EQ(r->queue_stats().depth, 128);

  r->close();
  EXPECT_EQ(r->queued(), 0u);
  EXPECT_FALSE(r->submit_for(event(131)));
  EXPECT_EQ(r->dropped(), 2) << "a closed reporter does not count";
  transport_.release();
  EXPECT_EQ(transport_.wait_for_calls(2, 0.3).size(), 1u) << "nothing is posted after close";
}

TEST_F(ReporterTest, APostRefusedForGoodIsTriedOnceAndTheNextFollowsAtOnce) {
  for (const bool permission : {true, false}) {
    SCOPED_TRACE(permission ? "permission error" : "value error");
    FakeTransport transport;
    transport.answer = [permission](int n, int) {
      if (n != 0) return;
      if (permission) throw PermissionError("Server answered 403 Forbidden.");
      throw ValueError("Server answered 404 Not Found.");
    };
    DiagnosticReporter r("id", transport.transport(),
                         {.version = "1", .poll_seconds = 0.01, .retry_seconds = 60});
    r.submit_for(event(0));
    r.submit_for(event(1));
    EXPECT_EQ(transport.wait_for_calls(2), (std::vector<int>{0, 1}));
    r.close();
    wait_for_threads(threads_before_);
    EXPECT_EQ(transport.wait_for_calls(3, 0.1), (std::vector<int>{0, 1}));
  }
}

TEST_F(ReporterTest, OrdinaryFailuresAreTriedThreeTimesApartThenGivenUp) {
  transport_.answer = [](int n, int attempt) {
    if (n == 0) throw OsError("Server answered 503 Service Unavailable.");
    if (n == 1 && attempt == 1) throw std::runtime_error("anything else");
  };
  auto r = make(0.05);
  r->submit_for(event(0));
  r->submit_for(event(1));
  r->submit_for(event(2));
  EXPECT_EQ(transport_.wait_for_calls(6), (std::vector<int>{0, 0, 0, 1, 1, 2}));
  EXPECT_GE(transport_.seconds_between(0, 1), 0.05);
  EXPECT_GE(transport_.seconds_between(1, 2), 0.05);
  EXPECT_GE(transport_.seconds_between(3, 4), 0.05);
  EXPECT_EQ(r->dropped(), 0) << "a given-up event is not counted";
}

TEST_F(ReporterTest, CloseEndsAWaitBetweenTriesAtOnce) {
  transport_.answer = [](int, int) { throw OsError("down"); };
  auto r = make(/*retry_seconds=*/60);
  r->submit_for(event(0));
  ASSERT_EQ(transport_.wait_for_calls(1).size(), 1u);
  const auto closed = Steady::now();
  r->close();
  wait_for_threads(threads_before_);
  EXPECT_LT(Steady::now() - closed, std::chrono::seconds(1)) << "the sender ended";
  EXPECT_EQ(transport_.wait_for_calls(2, 0.3).size(), 1u) << "not posted again";
}

TEST_F(ReporterTest, EventsArePostedInOrderOneEventPerEnvelope) {
  auto r = make();
  for (int n = 0; n < 20; ++n) r->submit_for(event(n));
  std::vector<int> expected;
  for (int n = 0; n < 20; ++n) expected.push_back(n);
  EXPECT_EQ(transport_.wait_for_calls(20), expected);
  const Json body = transport_.bodies().at(3);
  EXPECT_EQ(body, (Json{{"installation", "00112233445566778899aabbccddeeff"},
                        {"version", "1.19.22"},
                        {"events", Json::array({event(3)})}}));
  EXPECT_EQ(body.begin().key(), "installation");
}

TEST_F(ReporterTest, WithoutASenderTheQueueHoldsUntilCloseEmptiesIt) {
  auto r = make(0.05, /*start_worker=*/false);
  EXPECT_EQ(live_program_threads(), threads_before_);
  for (int n = 0; n < 128; ++n) ASSERT_TRUE(r->submit_for(event(n)));
  EXPECT_FALSE(r->submit_for(event(128)));
  EXPECT_EQ(r->dropped(), 1);
  r->close();
  EXPECT_EQ(r->queued(), 0u);
  r->close();
  EXPECT_EQ(r->dropped(), 1);
}

TEST_F(ReporterTest, SubmissionsFromManyThreadsAreCountedExactly) {
  transport_.hold();
  auto r = make();
  r->submit_for(event(-1));
  ASSERT_EQ(transport_.wait_for_calls(1).size(), 1u);
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&r, &accepted, t] {
      for (int i = 0; i < 50; ++i) accepted += r->submit_for(event(t * 1000 + i)) ? 1 : 0;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(accepted.load(), 128);
  EXPECT_EQ(r->dropped(), 72);
  r->close();
  EXPECT_EQ(r->queued(), 0u);
}

}  // namespace
}  // namespace varn
