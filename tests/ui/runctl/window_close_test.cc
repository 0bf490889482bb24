// The window's close on the simulated game: the refusal while an update installs, the order in
// which the run's stop reaches the journal and the reporter, and the root destroyed whatever a
// step throws.
#include "ui/runctl/window_close.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/ui/runctl/settings_pages.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::PacingPage;
using ::varn::testing::PreferencesPage;
using ::varn::testing::RunControlRig;
using ::varn::testing::Text;

// The window's side of the close: what it was asked, in order.
class FakeCloseServices final : public CloseServices {
 public:
  bool busy = false;
  TimerId update = 0;
  TimerId check = 0;
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  std::function<void(const std::string&)> on_call;  // may throw

  bool update_busy() override { return busy; }
  void close_health() override { call("health"); }
  void close_diagnostics() override { call("diagnostics"); }
  TimerId update_timer() override { return update; }
  TimerId check_timer() override { return check; }
  void destroy_root() override { call("destroy"); }
  void report_error(std::exception_ptr error) noexcept override {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }

 private:
  void call(const std::string& name) {
    calls.push_back(name);
    if (on_call) on_call(name);
  }
};

class WindowCloseTest : public ::testing::Test {
 protected:
  WindowCloseTest() {
    rig.open();
    services.update = rig.scheduler.after(200, [] {});
    services.check = rig.scheduler.after(1500, [] {});
  }

  bool settings_written() const {
    return std::filesystem::exists(rig.folder / "Varnlo Preferences.json");
  }
  std::vector<std::string> stop_reasons() const {
    std::vector<std::string> reasons;
    for (const Json& record : rig.records()) {
      if (record.at("event") == "stop") reasons.push_back(record.at("reason"));
    }
    return reasons;
  }

  RunControlRig rig;
  Text settings_hint;
  PreferencesPage preferences;
  PacingPage pacing;
  std::function<void()> save_loop = [] {};
  SettingsSaver saver{{rig.scheduler,
                       settings_hint,
                       preferences.variables(),
                       pacing.variables(),
                       rig.folder / "Varnlo Preferences.json",
                       rig.folder / "Varnlo Breaks.json",
                       [this] { save_loop(); },
                       {}}};
  FakeCloseServices services;
  WindowClose closer{{rig.control, rig.session, rig.scheduler, rig.variables, saver, services}};
};

TEST_F(WindowCloseTest, RefusedWhileAnUpdateInstalls) {
  rig.start_pickup();
  rig.setup.countdown = true;
  saver.schedule_settings_save();
  services.busy = true;

  closer.close();

  EXPECT_EQ(rig.variables.hint(), "Update in progress. Wait before closing.");
  EXPECT_TRUE(rig.session.active);
  EXPECT_TRUE(rig.setup.countdown);
  EXPECT_TRUE(saver.pending());
  EXPECT_FALSE(settings_written());
  EXPECT_TRUE(services.calls.empty());
  EXPECT_TRUE(rig.scheduler.timers.is_pending(rig.control.state.timer));
  EXPECT_TRUE(rig.scheduler.timers.is_pending(services.update));
}

TEST_F(WindowCloseTest, RunStopIsRecordedAndQueuedBeforeTheReporterCloses) {
  rig.start_pickup();
  std::vector<std::string> journal_at_health;
  std::vector<std::string> events_at_diagnostics;
  services.on_call = [&](const std::string& name) {
    if (name == "health") journal_at_health = stop_reasons();
    if (name == "diagnostics") events_at_diagnostics = rig.diagnostics.names();
  };

  closer.close();

  EXPECT_EQ(journal_at_health, std::vector<std::string>{"App closed by user."});
  EXPECT_THAT(events_at_diagnostics, ElementsAre("start", "stop"));
  EXPECT_EQ(stop_reasons(), std::vector<std::string>{"App closed by user."});  // just one
  EXPECT_THAT(services.calls, ElementsAre("health", "diagnostics", "destroy"));
  EXPECT_TRUE(settings_written());
  EXPECT_FALSE(rig.session.active);
  EXPECT_EQ(rig.session.reason, "Stopped by user.");  // the window's stop ran last
  EXPECT_EQ(rig.scheduler.timers.pending(), 0u);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowCloseTest, PendingCountdownAndSaveAreCancelledAndNothingRuns) {
  rig.setup.countdown = true;
  saver.schedule_settings_save();
  int saves = 0;
  save_loop = [&] { ++saves; };

  closer.close();

  EXPECT_EQ(rig.setup.countdown_cancels, 1);
  EXPECT_FALSE(rig.setup.countdown);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(saver.pending());
  EXPECT_TRUE(stop_reasons().empty());  // no run was active
  EXPECT_EQ(rig.scheduler.timers.pending(), 0u);
  EXPECT_THAT(services.calls, ElementsAre("health", "diagnostics", "destroy"));
}

TEST_F(WindowCloseTest, ErrorsOfStepsGoToTheChainAndTheRootIsStillDestroyed) {
  rig.start_pickup();
  save_loop = [] { throw std::logic_error("unexpected save failure"); };
  services.on_call = [](const std::string& name) {
    if (name == "health") throw std::runtime_error("health monitor gone");
  };

  closer.close();

  EXPECT_THAT(services.errors, ElementsAre("unexpected save failure", "health monitor gone"));
  EXPECT_THAT(services.calls, ElementsAre("health", "diagnostics", "destroy"));
  EXPECT_EQ(stop_reasons(), std::vector<std::string>{"App closed by user."});
  EXPECT_EQ(rig.scheduler.timers.pending(), 0u);
}

TEST_F(WindowCloseTest, AFailedSaveIsShownAndIsNoError) {
  preferences.rate.value = "99";
  closer.close();
  EXPECT_EQ(settings_hint.value, "Not saved: Clicker: Use 1–20 double-click attempts per second.");
  EXPECT_TRUE(services.errors.empty());
  EXPECT_THAT(services.calls, ElementsAre("health", "diagnostics", "destroy"));
}

}  // namespace
}  // namespace varn::ui
