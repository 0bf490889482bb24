#include "ui/setup/dependent_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/ui/memory_variable.h"
#include "support/ui/setup/recording_widgets.h"

namespace varn::ui {
namespace {

using test::MemoryVariable;
using test::RecordingInputs;

constexpr WidgetState N = WidgetState::kNormal;
constexpr WidgetState D = WidgetState::kDisabled;

struct Switches {
  MemoryVariable<bool> vary, until, autoname, breaks, slow;
  OptionSwitches view() const { return {vary, until, autoname, breaks, slow}; }
};

struct Row {
  bool vary, until, autoname, breaks, slow;
  // fixed rate, time limit, store name, speed range (all three), break entries (all four), slow
  WidgetState fixed, time, name, range, break_entries, slow_rate;
};

// Every switch alone, and the pairings that the slow-rate rule and the independence of the speed
// range from the break switch turn on.
const Row kRows[] = {
    {false, false, false, false, false, N, N, D, D, D, D},
    {true, false, false, false, false, D, N, D, N, D, D},
    {false, true, false, false, false, N, D, D, D, D, D},
    {false, false, true, false, false, N, N, N, D, D, D},
    {false, false, false, true, false, N, N, D, D, N, D},
    {false, false, false, false, true, N, N, D, D, D, D},  // slow on, breaks off
    {false, false, false, true, true, N, N, D, D, N, N},
    {true, false, false, true, true, D, N, D, N, N, N},
    {true, true, true, true, true, D, D, N, N, N, N},
};

class DependentControlsTest : public ::testing::TestWithParam<Row> {};

TEST_P(DependentControlsTest, EachInputFollowsItsSwitches) {
  const Row& row = GetParam();
  Switches s;
  s.vary.value = row.vary;
  s.until.value = row.until;
  s.autoname.value = row.autoname;
  s.breaks.value = row.breaks;
  s.slow.value = row.slow;
  RecordingInputs inputs;
  refresh_setup_summary(inputs, s.view());
  const std::map<std::string, WidgetState> expected{{"fixed_rate_input", row.fixed},
                                                    {"time_limit_input", row.time},
                                                    {"store_name_input", row.name},
                                                    {"rate_min", row.range},
                                                    {"rate_max", row.range},
                                                    {"rate_interval", row.range},
                                                    {"click_min", row.break_entries},
                                                    {"click_max", row.break_entries},
                                                    {"seconds_min", row.break_entries},
                                                    {"seconds_max", row.break_entries},
                                                    {"slow_rate", row.slow_rate}};
  EXPECT_EQ(inputs.states, expected);

  // A second refresh with the same switches leaves every input as it was.
  inputs.states.clear();
  refresh_setup_summary(inputs, s.view());
  EXPECT_EQ(inputs.states, expected);
  // Switches are only read: nothing was written to them.
  for (const MemoryVariable<bool>* v : {&s.vary, &s.until, &s.autoname, &s.breaks, &s.slow}) {
    EXPECT_EQ(v->writes, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DependentControlsTest, ::testing::ValuesIn(kRows));

TEST(DependentControls, ConfiguresInTheWindowsOrderAndTakesUnknownPacingNamesAsBreakEntries) {
  Switches s;
  s.breaks.value = true;
  RecordingInputs inputs;
  inputs.names = {"slow_rate", "rate_max", "pause_extra"};
  refresh_dependent_controls(inputs, s.view());
  EXPECT_EQ(inputs.calls,
            (std::vector<std::string>{"fixed_rate_input=normal", "time_limit_input=normal",
                                      "store_name_input=disabled", "slow_rate=disabled",
                                      "rate_max=disabled", "pause_extra=normal"}));
}

TEST(DependentControls, DoesNothingWhileTheWindowIsBeingBuilt) {
  Switches s;
  RecordingInputs inputs;
  inputs.is_built = false;
  refresh_setup_summary(inputs, s.view());
  EXPECT_TRUE(inputs.calls.empty());
}

TEST(DependentControls, ATkErrorEndsTheRefreshQuietlyAndKeepsTheStepsDone) {
  Switches s;
  RecordingInputs inputs;
  inputs.fail_at = 3;  // the first pacing entry
  EXPECT_NO_THROW(refresh_setup_summary(inputs, s.view()));
  EXPECT_EQ(inputs.calls,
            (std::vector<std::string>{"fixed_rate_input=normal", "time_limit_input=normal",
                                      "store_name_input=disabled"}));
  // Called directly, the error is not swallowed.
  inputs.calls.clear();
  inputs.fail_at = 0;
  EXPECT_THROW(refresh_dependent_controls(inputs, s.view()), TkError);
}

// A switch whose value Tk cannot read as a boolean fails with the window's own error kind; any
// error that is not a Tk error reaches the caller.
class FailingSwitch final : public BoolVariable {
 public:
  bool get() const override { throw ValueError("not a boolean"); }
  void set(const bool&) override {}
};

TEST(DependentControls, OtherErrorsReachTheCaller) {
  Switches s;
  FailingSwitch broken;
  RecordingInputs inputs;
  EXPECT_THROW(refresh_setup_summary(inputs, {broken, s.until, s.autoname, s.breaks, s.slow}),
               ValueError);
}

}  // namespace
}  // namespace varn::ui
