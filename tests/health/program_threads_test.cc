// The owner of the program's threads: what it counts, how long, and what the end of the process
// waits for. These tests run real threads; they are part of the ThreadSanitizer run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

TEST(ProgramThreads, TheEndWaitsForJoinedThreadsTellsOfAbandonedOnesAndThenRefusesStarts) {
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
  // The process leaves with _Exit after that answer: nothing may start behind it.
  std::atomic<int> late_runs{0};
  EXPECT_FALSE(program_thread_starts_allowed());
  for (const AtExit at_exit : {AtExit::kJoin, AtExit::kAbandon}) {
    ProgramThread late = start_program_thread(at_exit, [&] { ++late_runs; });
    EXPECT_FALSE(late.started());
  }
  answer.set_value();
  ASSERT_TRUE(eventually([&] { return !post.running(); }));
  EXPECT_EQ(end_program_threads(), ThreadsAtExit::kAllEnded);
  EXPECT_EQ(live_program_threads(), 1);
  EXPECT_EQ(late_runs, 0);
  // An end that found every thread ended lets threads start again.
  EXPECT_TRUE(program_thread_starts_allowed());
  start_program_thread(AtExit::kJoin, [&] { ++late_runs; }).join();
  EXPECT_EQ(late_runs, 1);
}

// A chain of joined threads, each starting the next as its last act and keeping nobody's handle
// to join: nearly every link starts after the end has begun to wait, and the end must wait for
// them all, whenever they started.
struct Chain {
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::vector<ProgramThread> handles;  // kept, so no link's end waits for the next
};

void start_link(Chain& chain, int links_left) {
  ProgramThread link = start_program_thread(AtExit::kJoin, [&chain, links_left] {
    ++chain.ran;
    if (links_left > 1) start_link(chain, links_left - 1);
  });
  std::lock_guard lock(chain.mutex);
  chain.handles.push_back(std::move(link));
}

TEST(ProgramThreads, TheEndWaitsForJoinedThreadsStartedWhileItWaits) {
  ASSERT_TRUE(eventually([] { return live_program_threads() == 1; }));
  constexpr int kLinks = 50;
  Chain chain;
  start_link(chain, kLinks);
  EXPECT_EQ(end_program_threads(), ThreadsAtExit::kAllEnded);
  EXPECT_EQ(chain.ran, kLinks);
  EXPECT_EQ(live_program_threads(), 1);
}

// A job that keeps the handle of its own joined thread, whose last reference the thread drops as
// its body is destroyed: the thread joins its own handle, then destroys it. Both return at once
// on that thread (the system refuses such a join as a deadlock, and the destructor cannot throw),
// and the end still waits for the thread.
TEST(ProgramThreads, AJoinedThreadsOwnHandleJoinedOrDestroyedOnItReturnsAtOnce) {
  ASSERT_TRUE(eventually([] { return live_program_threads() == 1; }));
  struct Job {
    HeldDestruction held;  // declared first: destroyed once the handle's destructor has returned
    ProgramThread self;
  };
  std::promise<void> go_on;
  std::promise<void> handed;
  std::atomic<bool> own_join_returned{false};
  auto job = std::make_shared<Job>();
  job->held.go_on = go_on.get_future().share();
  std::future<void> handle_destroyed = job->held.began.get_future();
  job->self = start_program_thread(AtExit::kJoin,
                                   [job, handed = handed.get_future().share(), &own_join_returned] {
                                     handed.wait();
                                     job->self.join();
                                     own_join_returned = true;
                                   });
  job.reset();  // the body's copy is the last one
  handed.set_value();
  handle_destroyed.wait();
  EXPECT_TRUE(own_join_returned);
  EXPECT_EQ(live_program_threads(), 2);  // still running, and no handle of it is left
  go_on.set_value();
  EXPECT_EQ(end_program_threads(), ThreadsAtExit::kAllEnded);
  EXPECT_EQ(live_program_threads(), 1);
}

}  // namespace
}  // namespace varn
