// Tk timers behind the Scheduler port.
#include "ui/tk/timer.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/ui/tk/tk_test.h"

namespace varn::tk {
namespace {

class TimerTest : public test::TkTest {
 protected:
  TkScheduler timers{tk};
};

TEST_F(TimerTest, TasksRunFromTheLoopInOrderOfDueTime) {
  std::vector<int> ran;
  timers.after(40, [&] { ran.push_back(40); });
  timers.after(5, [&] { ran.push_back(5); });
  timers.after(-10, [&] { ran.push_back(0); });  // negative counts as 0
  EXPECT_TRUE(ran.empty());                      // nothing runs outside the event loop
  ASSERT_TRUE(pump_until([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<int>{0, 5, 40}));
  EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(TimerTest, CancelledTasksNeverRun) {
  int ran = 0;
  const ui::TimerId soon = timers.after(1, [&] { ++ran; });
  const ui::TimerId later = timers.after(30, [&] { ++ran; });
  bool marker = false;
  timers.after(60, [&] { marker = true; });
  timers.cancel(soon);
  timers.cancel(later);
  timers.cancel(later);  // twice, unknown and 0 are ignored
  timers.cancel(9999);
  timers.cancel(0);
  ASSERT_TRUE(pump_until([&] { return marker; }));
  pump_for(20);
  EXPECT_EQ(ran, 0);
}

TEST_F(TimerTest, ATaskMayArmTheNextStep) {
  int steps = 0;
  std::function<void()> step = [&] {
    if (++steps < 3) timers.after(1, step);
  };
  timers.after(1, step);
  ASSERT_TRUE(pump_until([&] { return steps == 3; }));
  pump_for(10);
  EXPECT_EQ(steps, 3);
}

TEST_F(TimerTest, EndingTheSchedulerCancelsWhatIsPending) {
  int ran = 0;
  {
    TkScheduler short_lived(tk);
    short_lived.after(1, [&] { ++ran; });
  }
  bool marker = false;
  timers.after(20, [&] { marker = true; });
  ASSERT_TRUE(pump_until([&] { return marker; }));
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace varn::tk
