// While nothing runs the poll loop passes every 15 ms for hours: an idle pass must not touch the
// heap. This program counts global allocations while a test asks it to, so it is built on its
// own, apart from varnlo_ui_runctl_tests.
#include <gtest/gtest.h>

#include <utility>

#include "session/click_session.h"
#include "settings/run_journal.h"
#include "support/allocation_counter.h"
#include "support/desktop/still_desktop.h"
#include "support/fake_clock.h"
#include "support/ui/runctl/fake_ports.h"
#include "support/ui/runctl/slot_scheduler.h"
#include "ui/runctl/run_control.h"

namespace varn::ui {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::SlotScheduler;
using ::varn::testing::StillDesktop;

TEST(IdlePassAllocationTest, IdlePassesAllocateNothing) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  RunJournal journal("unused.jsonl", [] { return std::string("-"); });
  SlotScheduler scheduler;
  testing::FakeVariables variables;
  testing::FakeView view;
  testing::FakeSetup setup;
  testing::FakeGate gate;
  testing::FakeModes modes;
  testing::FakeDiagnostics diagnostics;
  DiagnosticsLink link;
  link.sink = &diagnostics;
  RunControl control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
                     clock.as_clock(), "1.19.22", std::move(link));
  control.begin_polling();
  for (int i = 0; i < 4; ++i) scheduler.run(clock);  // the lines get their final texts

  desktop.down = {17, 18};  // Ctrl and Alt held: every shortcut test reads past its first key
  testing::AllocationCount allocations;
  for (int i = 0; i < 2000; ++i) scheduler.run(clock);  // 30 s: a capture check every 510 ms
  EXPECT_EQ(allocations.stop(), 0);
  EXPECT_EQ(gate.asked, 2004);
  EXPECT_GE(setup.capture_checks, 58);
  EXPECT_EQ(variables.metric(), "0 clicks sent | STOPPED");
}

}  // namespace
}  // namespace varn::ui
