// The owner of the program's threads: what it counts, how long, and what the end of the process
// waits for. These tests run real threads; they are part of the ThreadSanitizer run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "health/process_info.h"

namespace varn {
namespace {

using Steady = std::chrono::steady_clock;

// Something a thread's body captures whose destruction the test holds up: it says when the
// destruction began and waits for the test's word.
struct HeldDestruction {
  std::promise<void> began;
  std::shared_future<void> go_on;
  ~HeldDestruction() {
    began.set_value();
    go_on.wait();
  }
};

// Waits up to 10 s until `done` holds.
template <class Done>
bool eventually(Done done) {
  const auto deadline = Steady::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Steady::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ProgramThreads, ALiveThreadCountsUntilWhatItsBodyCapturedIsDestroyed) {
  for (const AtExit at_exit : {AtExit::kJoin, AtExit::kAbandon}) {
    SCOPED_TRACE(at_exit == AtExit::kJoin ? "joined" : "abandoned");
    const std::int64_t before = live_program_threads();
    std::promise<void> go_on;
    auto held = std::make_shared<HeldDestruction>();
    held->go_on = go_on.get_future().share();
    std::future<void> destruction_began = held->began.get_future();
    std::atomic<bool> body_ran{false};
    ProgramThread thread =
        start_program_thread(at_exit, [held = std::move(held), &body_ran] { body_ran = true; });
    // The body has returned; what it captured is being destroyed on the thread.
    destruction_began.wait();
    EXPECT_TRUE(body_ran);
    EXPECT_TRUE(thread.started());
    EXPECT_TRUE(thread.running());
    EXPECT_EQ(live_program_threads(), before + 1);
    go_on.set_value();
    thread.join();
    ASSERT_TRUE(eventually([&] { return !thread.running(); }));
    EXPECT_EQ(live_program_threads(), before);
  }
}

TEST(ProgramThreads, TheEndWaitsForJoinedThreadsAndTellsOfAbandonedOnesStillRunning) {
  // Other tests' abandoned threads (closed reporters' senders) end on their own a moment later.
  ASSERT_TRUE(eventually([] { return live_program_threads() == 1; }));

  // A joined thread is waited for, even one whose handle nobody joins.
  std::atomic<bool> wrote{false};
  ProgramThread writer = start_program_thread(AtExit::kJoin, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wrote = true;
  });
  EXPECT_EQ(end_program_threads(), ThreadsAtExit::kAllEnded);
  EXPECT_TRUE(wrote);
  EXPECT_FALSE(writer.running());

  // An abandoned one is not waited for while it runs; once it has ended, it is joined.
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  ProgramThread post = start_program_thread(AtExit::kAbandon, [answered] { answered.wait(); });
  EXPECT_EQ(end_program_threads(), ThreadsAtExit::kAbandonedRunning);
  post.join();  // returns at once: an abandoned thread is never waited for
  EXPECT_TRUE(post.running());
  answer.set_value();
  ASSERT_TRUE(eventually([&] { return !post.running(); }));
  EXPECT_EQ(end_program_threads(), ThreadsAtExit::kAllEnded);
  EXPECT_EQ(live_program_threads(), 1);
}

}  // namespace
}  // namespace varn
