// The check and install workers and the restart, on the latched fake service. These tests run
// real threads; they are part of the ThreadSanitizer run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "health/metrics.h"
#include "health/process_info.h"
#include "support/ui/runctl/update_fakes.h"
#include "ui/runctl/update_jobs.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::varn::testing::drain;
using ::varn::testing::release;
using ::varn::testing::UpdateRig;
using ::varn::testing::wait_for_events;

// Waits until the check worker has ended, then takes every message it left.
std::vector<UpdateMessage> check_messages(UpdateRig& rig) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (rig.jobs.check_running() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(rig.jobs.check_running());
  return drain(rig.jobs.events());
}

TEST(CheckForUpdates, RefusedSilentlyWhileBusyAfterAnInstallOrDuringACheck) {
  for (int flag = 0; flag < 3; ++flag) {
    SCOPED_TRACE(flag);
    UpdateRig rig;
    bool* flags[] = {&rig.state.update_busy, &rig.state.restart_required,
                     &rig.state.checking_update};
    *flags[flag] = true;
    rig.jobs.check_for_updates();
    EXPECT_THAT(rig.take_calls(), IsEmpty());
    EXPECT_EQ(rig.state.update_next, 1001.5);
    EXPECT_EQ(rig.service->check.calls(), 0);
  }
}

TEST(CheckForUpdates, OneWorkerOneMessage) {
  struct Case {
    const char* name;
    std::function<std::optional<Json>()> answer;
    UpdateMessage message;
  };
  const Case cases[] = {
      {"nothing newer", [] { return std::optional<Json>(); }, UpdateChecked{}},
      {"a newer release", [] { return std::optional<Json>(release("2.0.0")); },
       UpdateChecked{release("2.0.0")}},
      {"a failure", []() -> std::optional<Json> { throw ValueError("Invalid release version."); },
       UpdateCheckFailed{"Update check unavailable: Invalid release version."}},
      {"a failure without a text", []() -> std::optional<Json> { throw OsError(""); },
       UpdateCheckFailed{"Update check unavailable: "}},
      {"not a standard error", []() -> std::optional<Json> { throw 7; },
       UpdateCheckFailed{std::string("Update check unavailable: ") + kUnknownWorkerError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateRig rig;
    rig.clock.set(1500);
    rig.jobs.check_for_updates();
    EXPECT_TRUE(rig.state.checking_update);
    EXPECT_EQ(rig.state.update_next, 1800);
    EXPECT_THAT(rig.take_calls(),
                ElementsAre("update_hint Checking for updates...", "install disabled"));
    // Pressing the button again while the check runs does nothing.
    rig.jobs.check_for_updates();
    EXPECT_THAT(rig.take_calls(), IsEmpty());
    ASSERT_TRUE(rig.service->check.wait_calls(1));
    EXPECT_TRUE(rig.jobs.events().empty());
    rig.service->check.answer(c.answer);
    EXPECT_THAT(check_messages(rig), ElementsAre(c.message));
    EXPECT_EQ(rig.service->check.calls(), 1);
  }
}

TEST(InstallUpdate, RefusedWithoutAReleaseWhileBusyAndAfterAnInstall) {
  for (int refusal = 0; refusal < 3; ++refusal) {
    SCOPED_TRACE(refusal);
    UpdateRig rig;
    if (refusal > 0) rig.state.update_manifest = release("2.0.0");
    if (refusal == 1) rig.state.update_busy = true;
    if (refusal == 2) rig.state.restart_required = true;
    rig.jobs.install_update();
    EXPECT_THAT(rig.take_calls(), IsEmpty());
    EXPECT_EQ(rig.state.update_busy, refusal == 1);
  }
}

TEST(InstallUpdate, SavesStopsThenInstallsAPrivateCopy) {
  UpdateRig rig;
  rig.jobs.require_update(release("2.0.0"));
  rig.take_calls();
  rig.jobs.install_update();
  EXPECT_TRUE(rig.state.update_busy);
  EXPECT_THAT(rig.take_calls(), ElementsAre("save_settings", "stop", "install disabled",
                                            std::string("update_hint ") + kDownloadingText,
                                            std::string("hint ") + kInstallingHint));
  ASSERT_TRUE(rig.service->install.wait_calls(1));
  // While it runs, checks, a second install and runs are refused.
  rig.jobs.check_for_updates();
  rig.jobs.install_update();
  EXPECT_THAT(rig.take_calls(), IsEmpty());
  EXPECT_EQ(rig.jobs.run_block_reason(), kUpdateBlockText);
  // A release required meanwhile does not change what is being installed.
  rig.state.update_manifest = release("2.0.5");
  rig.service->install.answer([] { return Json("/opt/varnlo-2.0.0"); });
  rig.jobs.join();
  EXPECT_THAT(rig.service->manifests(), ElementsAre(release("2.0.0")));
  EXPECT_THAT(drain(rig.jobs.events()),
              ElementsAre(UpdateMessage{UpdateInstalled{"/opt/varnlo-2.0.0"}}));
}

TEST(InstallUpdate, AFailureIsItsTextAlone) {
  for (const char* text : {"Package digest differs.", ""}) {
    SCOPED_TRACE(text);
    UpdateRig rig;
    rig.state.update_manifest = release("2.0.0");
    rig.jobs.install_update();
    rig.service->install.answer([&]() -> Json { throw OsError(text); });
    rig.jobs.join();
    EXPECT_THAT(drain(rig.jobs.events()), ElementsAre(UpdateMessage{UpdateInstallFailed{text}}));
  }
}

// The install's worker starts only after the save. Nothing answers the install's latch until the
// save has been seen, so a worker started before the save would still be live at the save,
// whether or not it had reached the install by then.
TEST(InstallUpdate, TheWorkerStartsOnlyAfterTheSave) {
  UpdateRig rig;
  rig.state.update_manifest = release("2.0.0");
  const std::int64_t threads_before = live_program_threads();
  std::int64_t workers_at_save = -1;
  int installs_at_save = -1;
  rig.window.before = [&](const std::string& call) {
    if (call != "save_settings") return;
    workers_at_save = live_program_threads() - threads_before;
    installs_at_save = rig.service->install.calls();
  };
  rig.jobs.install_update();
  EXPECT_EQ(workers_at_save, 0);
  EXPECT_EQ(installs_at_save, 0);
  ASSERT_TRUE(rig.service->install.wait_calls(1));
  rig.service->install.answer([] { return Json("/opt/varnlo-2.0.0"); });
  rig.jobs.join();
}

// A call that fails before the install is marked busy installs nothing and leaves no message.
TEST(InstallUpdate, NothingIsInstalledWhenTheCallFailsBeforeItIsBusy) {
  UpdateRig rig;
  rig.state.update_manifest = release("2.0.0");
  rig.window.before = [&](const std::string& call) {
    if (call == "stop") throw std::runtime_error("The window could not stop.");
  };
  EXPECT_THROW(rig.jobs.install_update(), std::runtime_error);
  EXPECT_FALSE(rig.state.update_busy);
  EXPECT_EQ(rig.service->install.calls(), 0);
  EXPECT_TRUE(rig.jobs.events().empty());
}

TEST(InstallUpdate, TheCheckDisablesInstallAndOnlyARequiredReleaseEnablesItAgain) {
  UpdateRig rig;
  rig.jobs.begin_pump();
  for (bool found : {true, false}) {
    SCOPED_TRACE(found);
    rig.jobs.check_for_updates();
    rig.service->check.answer(
        [&] { return found ? std::optional<Json>(release("2.0.0")) : std::optional<Json>(); });
    ASSERT_TRUE(wait_for_events(rig.jobs));
    rig.scheduler.advance(kUpdatePumpDelayMs);
    std::vector<std::string> calls = rig.take_calls();
    EXPECT_EQ(calls[1], "install disabled");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "install normal"), found ? 1 : 0);
  }
}

// While thread starts are held back (the hidden render check) neither job starts a worker, and
// neither changes the state, the window, the settings or the workers; afterwards a check runs as
// ever.
TEST(UpdateWorkers, AJobWhoseWorkerIsNotStartedChangesNothing) {
  UpdateRig rig;
  rig.state.update_manifest = release("2.0.0");
  {
    SuppressedThreadStarts held_back;
    rig.jobs.check_for_updates();
    rig.jobs.install_update();
  }
  EXPECT_THAT(rig.take_calls(), IsEmpty());
  EXPECT_FALSE(rig.state.checking_update);
  EXPECT_FALSE(rig.state.update_busy);
  EXPECT_EQ(rig.state.update_next, 1001.5);
  EXPECT_FALSE(rig.jobs.check_running());
  EXPECT_EQ(rig.service->check.calls(), 0);
  EXPECT_EQ(rig.service->install.calls(), 0);

  rig.jobs.check_for_updates();
  EXPECT_TRUE(rig.state.checking_update);
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("update_hint Checking for updates...", "install disabled"));
  ASSERT_TRUE(rig.service->check.wait_calls(1));
  rig.service->check.answer([] { return std::optional<Json>(); });
  EXPECT_THAT(check_messages(rig), ElementsAre(UpdateMessage{UpdateChecked{}}));
}

// The health record's thread count while each worker runs: one more from the start of the job
// until the worker has ended.
TEST(UpdateWorkers, EachCountsAsAProgramThreadUntilItEnds) {
  const auto threads = [] { return resources()["threads"].get<std::int64_t>(); };
  {
    SCOPED_TRACE("check");
    UpdateRig rig;
    const std::int64_t before = threads();
    rig.jobs.check_for_updates();
    ASSERT_TRUE(rig.service->check.wait_calls(1));
    EXPECT_EQ(threads(), before + 1);
    EXPECT_TRUE(rig.jobs.check_running());
    rig.service->check.answer([] { return std::optional<Json>(); });
    check_messages(rig);
    EXPECT_EQ(threads(), before);
  }
  {
    SCOPED_TRACE("install");
    UpdateRig rig;
    rig.state.update_manifest = release("2.0.0");
    const std::int64_t before = threads();
    rig.jobs.install_update();
    ASSERT_TRUE(rig.service->install.wait_calls(1));
    EXPECT_EQ(threads(), before + 1);
    rig.service->install.answer([] { return Json("/opt/varnlo-2.0.0"); });
    rig.jobs.join();
    EXPECT_EQ(threads(), before);
  }
}

class RestartTest : public ::testing::Test {
 protected:
  static void installed(UpdateRig& rig) {
    rig.state.update_manifest = release("2.0.0");
    rig.state.update_required = true;
    rig.state.restart_required = true;
  }
};

TEST_F(RestartTest, RefusedBeforeAnInstallFinishedAndWhileOneRuns) {
  for (bool busy : {false, true}) {
    UpdateRig rig;
    rig.state.update_busy = busy;
    rig.state.restart_required = busy;
    rig.jobs.restart();
    EXPECT_THAT(rig.take_calls(), IsEmpty());
  }
}

TEST_F(RestartTest, AFolderReleaseStartsItsOwnExecutableFromTheProgramFolder) {
  UpdateRig rig;
  installed(rig);
  rig.jobs.restart();
  EXPECT_THAT(
      rig.take_calls(),
      ElementsAre("save_settings", "spawn /opt/varnlo/varnlo in /home/player/Varnlo", "close"));
}

TEST_F(RestartTest, ACompiledReleaseStartsTheInstalledOne) {
  UpdateRig rig("windows-x64");
  installed(rig);
  rig.service->entry = "/data/versions/windows-x64-2.0.0-0123456789abcdef/Varnlo.exe";
  rig.jobs.restart();
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("save_settings", "installed_entry windows-x64 1.9.9",
                          "spawn /data/versions/windows-x64-2.0.0-0123456789abcdef/Varnlo.exe "
                          "--target=windows-x64 in (inherited)",
                          "close"));
}

TEST_F(RestartTest, WithoutANewerInstalledReleaseTheWindowStays) {
  // installed_entry gives none for a pointer naming the running version (or none at all).
  UpdateRig rig("windows-x64");
  installed(rig);
  rig.jobs.restart();
  EXPECT_THAT(rig.take_calls(),
              ElementsAre("save_settings", "installed_entry windows-x64 1.9.9",
                          "update_hint Restart failed: Updated compiled app not found. Keep using "
                          "the current version. Close and relaunch manually."));
  EXPECT_TRUE(rig.state.restart_required);
}

TEST_F(RestartTest, ASpawnErrorIsShownWithOneFullStop) {
  struct Case {
    const char* error;
    const char* shown;
  };
  const Case cases[] = {
      {"Cannot start /opt/varnlo/varnlo: Permission denied.",
       "update_hint Restart failed: Cannot start /opt/varnlo/varnlo: Permission denied. Close and "
       "relaunch manually."},
      {"no such file", "update_hint Restart failed: no such file. Close and relaunch manually."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    UpdateRig rig;
    installed(rig);
    rig.service->spawn_error = [&] { throw PermissionError(c.error); };
    rig.jobs.restart();
    EXPECT_THAT(
        rig.take_calls(),
        ElementsAre("save_settings", "spawn /opt/varnlo/varnlo in /home/player/Varnlo", c.shown));
  }
}

TEST_F(RestartTest, OtherErrorsPassOn) {
  UpdateRig rig;
  installed(rig);
  rig.service->spawn_error = [] { throw std::logic_error("bug"); };
  EXPECT_THROW(rig.jobs.restart(), std::logic_error);
}

}  // namespace
}  // namespace varn::ui
