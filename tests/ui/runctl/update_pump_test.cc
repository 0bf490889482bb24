#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/ui/runctl/update_fakes.h"
#include "ui/runctl/update_jobs.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::varn::testing::release;
using ::varn::testing::UpdateRig;

const std::string kFailedInstall =
    "Update failed: Package digest differs. Check Varnlo Update Backups if a backup was created.";

// The four update states and a check under way; the next check is due when the rig's first is.
UpdateState current() {
  UpdateState state;
  state.update_next = 1001.5;
  return state;
}
UpdateState checking() {
  UpdateState state = current();
  state.checking_update = true;
  return state;
}
UpdateState required() {
  UpdateState state = current();
  state.update_manifest = release("2.0.0");
  state.update_required = true;
  return state;
}
UpdateState installing() {
  UpdateState state = required();
  state.update_busy = true;
  return state;
}
UpdateState installed() {
  UpdateState state = required();
  state.restart_required = true;
  return state;
}
UpdateState with_check(UpdateState state) {
  state.checking_update = true;
  return state;
}

UpdateEffects effects(std::optional<std::string> update_hint, std::optional<std::string> hint = {},
                      bool enable_restart = false) {
  UpdateEffects effects;
  effects.update_hint = std::move(update_hint);
  effects.hint = std::move(hint);
  effects.enable_restart = enable_restart;
  return effects;
}
UpdateEffects requiring(const Json& manifest) {
  UpdateEffects effects;
  effects.require = manifest;
  return effects;
}

struct ReduceCase {
  const char* name;
  UpdateState before;
  UpdateMessage message;
  UpdateEffects effects;
  // The flags afterwards: checking_update, update_busy, restart_required.
  bool checking = false, busy = false, restart = false;
};

TEST(UpdateReducer, EachKindInEachState) {
  const Json manifest = release("2.0.1");
  const ReduceCase cases[] = {
      {"nothing newer", checking(), UpdateChecked{}, effects(kLatestReleaseText)},
      {"an empty manifest counts as nothing", checking(), UpdateChecked{Json::object()},
       effects(kLatestReleaseText)},
      {"nothing newer keeps the required text", with_check(required()), UpdateChecked{}, {}},
      {"a newer release is required unchanged", checking(), UpdateChecked{manifest},
       requiring(manifest)},
      {"a result during an install ends the check only",
       with_check(installing()),
       UpdateChecked{manifest},
       {},
       false,
       true,
       false},
      {"a result after an install ends the check only",
       with_check(installed()),
       UpdateChecked{manifest},
       {},
       false,
       false,
       true},
      {"check error shown as it is", checking(), UpdateCheckFailed{"Update check unavailable: x"},
       effects("Update check unavailable: x")},
      {"check error during an install ends the check only",
       with_check(installing()),
       UpdateCheckFailed{"Update check unavailable: x"},
       {},
       false,
       true,
       false},
      {"check error after an install is shown", with_check(installed()),
       UpdateCheckFailed{"Update check unavailable: x"}, effects("Update check unavailable: x"),
       false, false, true},
      {"installed", installing(), UpdateInstalled{"/opt/v2"},
       effects(kInstalledUpdateHint, kInstalledHint, true), false, false, true},
      {"install error between its two blanks", installing(),
       UpdateInstallFailed{"Package digest differs."}, effects(kFailedInstall, kUpdateFailedHint)},
  };
  for (const ReduceCase& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateState state = c.before;
    EXPECT_EQ(reduce_update_message(state, c.message), c.effects);
    EXPECT_EQ(state.checking_update, c.checking);
    EXPECT_EQ(state.update_busy, c.busy);
    EXPECT_EQ(state.restart_required, c.restart);
    EXPECT_EQ(state.update_required, c.before.update_required);
    EXPECT_EQ(state.update_manifest, c.before.update_manifest);
  }
}

class UpdatePumpTest : public ::testing::Test {
 protected:
  UpdatePumpTest() { rig.jobs.begin_pump(); }
  // One timer pass of the pump.
  void pass() { rig.scheduler.advance(kUpdatePumpDelayMs); }

  UpdateRig rig;
};

TEST_F(UpdatePumpTest, AnEmptyPassPulsesGatesAndChecksWhenDue) {
  pass();  // 1000.0: no check due yet
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("pulse", "start normal", "test normal", "reopen normal"));
  EXPECT_EQ(rig.scheduler.pending(), 1u);
  EXPECT_TRUE(rig.scheduler.is_pending(rig.jobs.update_timer()));

  rig.clock.set(1001.5);
  pass();
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("pulse", "start normal", "test normal", "reopen normal",
                          "update_hint Checking for updates...", "install disabled"));
  EXPECT_EQ(rig.state.update_next, 1301.5);
  rig.service->check.answer([] { return std::optional<Json>(); });
  ASSERT_TRUE(testing::wait_for_events(rig.jobs));
  rig.clock.advance(0.2);
  pass();
  EXPECT_THAT(rig.take_calls(), ElementsAre("pulse", "update_hint You have the latest release.",
                                            "start normal", "test normal", "reopen normal"));
  EXPECT_FALSE(rig.state.checking_update);
}

TEST_F(UpdatePumpTest, ARequiredReleaseDisablesTheRunButtonsInTheSamePass) {
  rig.jobs.events().put(UpdateChecked{release("2.0.0")});
  pass();
  const std::string message = "Update required: Varnlo 2.0.0. Install and restart to continue.";
  EXPECT_THAT(
      rig.take_calls(),
      ElementsAre("pulse", "stop_session " + message, "stop", "hint " + message,
                  "update_hint " + message, "install normal", "show_updates_page",
                  "reveal_update_panel", "start disabled", "test disabled", "reopen disabled"));
}

TEST_F(UpdatePumpTest, InstalledThenCheckedInOnePass) {
  rig.state = with_check(installing());
  rig.jobs.events().put(UpdateInstalled{nullptr});
  rig.jobs.events().put(UpdateChecked{release("2.0.2")});
  pass();
  EXPECT_THAT(rig.take_calls(), ElementsAre("pulse", "restart normal",
                                            "update_hint " + std::string(kInstalledUpdateHint),
                                            "hint " + std::string(kInstalledHint), "start disabled",
                                            "test disabled", "reopen disabled"));
  EXPECT_EQ(rig.state.update_manifest, release("2.0.0"));
  EXPECT_TRUE(rig.state.restart_required);
  EXPECT_FALSE(rig.state.checking_update);
}

TEST_F(UpdatePumpTest, AFailedInstallKeepsRunsAndRestartBlocked) {
  rig.state = installing();
  rig.jobs.events().put(UpdateInstallFailed{"Package digest differs."});
  pass();
  EXPECT_THAT(rig.take_calls(), ElementsAre("pulse", "update_hint " + kFailedInstall,
                                            "hint " + std::string(kUpdateFailedHint),
                                            "start disabled", "test disabled", "reopen disabled"));
  EXPECT_TRUE(rig.state.update_required);
}

TEST_F(UpdatePumpTest, AFailingMessageStopsTheRunAndLeavesTheRestForTheNextPass) {
  rig.state = current();
  // A manifest without a version cannot be required.
  rig.jobs.events().put(UpdateChecked{Json{{"app", "Varnlo"}}});
  rig.jobs.events().put(UpdateInstalled{nullptr});
  pass();
  // No gating and no due check in a failed pass.
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("pulse", "stop", "hint " + std::string(kPumpFailedHint)));
  EXPECT_FALSE(rig.state.restart_required);
  EXPECT_FALSE(rig.jobs.events().empty());

  pass();
  EXPECT_THAT(rig.take_calls(), ElementsAre("pulse", "restart normal",
                                            "update_hint " + std::string(kInstalledUpdateHint),
                                            "hint " + std::string(kInstalledHint), "start disabled",
                                            "test disabled", "reopen disabled"));
  EXPECT_TRUE(rig.jobs.events().empty());
}

TEST_F(UpdatePumpTest, AFailureOfAnyStepGoesTheSameWay) {
  for (const char* failing : {"pulse", "start", "stop_session"}) {
    SCOPED_TRACE(failing);
    rig.state = current();
    rig.jobs.events().put(UpdateChecked{release("2.0.0")});
    rig.window.before = [&](const std::string& call) {
      if (call.starts_with(failing)) throw OsError("widget gone");
    };
    pass();
    const std::vector<std::string> calls = rig.take_calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.end()[-2], "stop");
    EXPECT_EQ(calls.back(), "hint " + std::string(kPumpFailedHint));
    rig.window.before = nullptr;
    testing::drain(rig.jobs.events());
  }
}

TEST_F(UpdatePumpTest, AStopThatFailsLeavesAfterTheHintAndThePumpGoesOn) {
  rig.jobs.events().put(UpdateChecked{Json{{"app", "Varnlo"}}});  // no version: refused
  rig.window.before = [](const std::string& call) {
    if (call == "stop") throw std::runtime_error("stop failed");
  };
  EXPECT_THROW(pass(), std::runtime_error);
  EXPECT_THAT(rig.take_calls(), ElementsAre("pulse", "hint " + std::string(kPumpFailedHint)));
  EXPECT_TRUE(rig.scheduler.is_pending(rig.jobs.update_timer()));
}

// A check answered while an install runs used to leave checking_update set for good, which kept
// every later check (and so the required release's Install) refused.
TEST_F(UpdatePumpTest, ACheckAnsweredDuringAnInstallNoLongerBlocksLaterChecks) {
  rig.state = required();
  rig.jobs.check_for_updates();
  rig.jobs.install_update();
  ASSERT_TRUE(rig.service->install.wait_calls(1));
  rig.service->check.answer([] { return std::optional<Json>(release("2.0.0")); });
  ASSERT_TRUE(testing::wait_for_events(rig.jobs));
  pass();
  EXPECT_FALSE(rig.state.checking_update);
  EXPECT_TRUE(rig.state.update_busy);

  rig.service->install.answer(
      []() -> Json { throw OsError("Cannot connect to the update server."); });
  rig.jobs.join();
  pass();
  EXPECT_FALSE(rig.state.update_busy);
  rig.take_calls();

  rig.jobs.check_for_updates();
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("update_hint Checking for updates...", "install disabled"));
  rig.service->check.answer([] { return std::optional<Json>(release("2.0.0")); });
  ASSERT_TRUE(testing::wait_for_events(rig.jobs));
  pass();
  EXPECT_FALSE(rig.state.checking_update);
  EXPECT_THAT(rig.take_calls(), ::testing::Contains("install normal"));
  rig.jobs.install_update();
  EXPECT_TRUE(rig.state.update_busy);
  rig.service->install.answer([] { return Json("/opt/v2"); });
  rig.jobs.join();
}

}  // namespace
}  // namespace varn::ui
