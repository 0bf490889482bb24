// The automatic save: its 500 ms debounce, the three groups written apart, their joined
// failures, and a direct save that takes the place of the pending one.
#include "ui/runctl/settings_saving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/error.h"
#include "settings/break_config.h"
#include "settings/preferences.h"
#include "support/temp_dir.h"
#include "support/ui/manual_scheduler.h"
#include "support/ui/runctl/settings_pages.h"
#include "ui/ports/controls.h"

namespace varn::ui {
namespace {

using ::varn::testing::PacingPage;
using ::varn::testing::PreferencesPage;
using ::varn::testing::TempDir;
using ::varn::testing::Text;

// A switch whose reads Tk refuses, as a variable holding text that is no boolean.
class RefusedSwitch final : public BoolVariable {
 public:
  bool get() const override { throw TkError("expected boolean value but got \"maybe\""); }
  void set(const bool&) override {}
};

class SettingsSavingTest : public ::testing::Test {
 public:
  SettingsSaverPorts ports(std::function<void()> save_loop) {
    return {timers,
            hint,
            preferences.variables(),
            pacing.variables(),
            folder / "Varnlo Preferences.json",
            folder / "Varnlo Breaks.json",
            std::move(save_loop),
            [this] { ++after_saves; }};
  }

  TempDir folder;
  test::ManualScheduler timers;
  Text hint{"Settings restore after updates. Changes save automatically."};
  PreferencesPage preferences;
  PacingPage pacing;
  int loop_saves = 0;
  int after_saves = 0;
  std::function<void()> loop_failure;  // may throw
  SettingsSaver saver{ports([this] {
    ++loop_saves;
    if (loop_failure) loop_failure();
  })};
};

TEST_F(SettingsSavingTest, BurstOfWritesEndsInOneSaveAfterTheLast) {
  saver.schedule_settings_save();
  timers.advance(300);
  saver.schedule_settings_save();
  EXPECT_EQ(hint.value, "Settings changed; saving...");
  timers.advance(499);
  EXPECT_EQ(loop_saves, 0);
  EXPECT_EQ(hint.value, "Settings changed; saving...");
  timers.advance(1);
  EXPECT_EQ(loop_saves, 1);
  EXPECT_EQ(hint.value, "Settings saved - restored after reopening or updating.");
  EXPECT_FALSE(saver.pending());
  timers.advance(5000);
  EXPECT_EQ(loop_saves, 1);
}

TEST_F(SettingsSavingTest, ValidPagesWriteBothFilesAndReturnTrue) {
  preferences.rate.value = "7";
  preferences.store_name.value = "Varn Shop";
  preferences.close_escape.value = true;
  pacing.break_enabled.value = true;
  EXPECT_TRUE(saver.save_settings());
  EXPECT_EQ(hint.value, "Settings saved - restored after reopening or updating.");
  EXPECT_EQ(loop_saves, 1);
  Json stored = preference_values(preferences.variables());
  stored["close_escape"] = false;  // never kept across starts
  EXPECT_EQ(read_preferences(folder / "Varnlo Preferences.json"), stored);
  EXPECT_TRUE(read_break_config(folder / "Varnlo Breaks.json").enabled);
}

TEST_F(SettingsSavingTest, FailedGroupsAreJoinedAndTheOthersStillWritten) {
  const struct {
    const char* name;
    std::function<void(SettingsSavingTest&)> arrange;
    const char* hint;
  } cases[] = {
      {"rate and break speed",
       [](SettingsSavingTest& t) {
         t.preferences.rate.value = "25";
         t.pacing.slow_rate.value = "0.05";
       },
       "Not saved: Clicker: Use 1–20 double-click attempts per second.; "
       "Pacing: Break speed must be 0.1-20 attempts/second."},
      {"break count with a fraction",
       [](SettingsSavingTest& t) { t.pacing.click_max.value = "4500.5"; },
       "Not saved: Pacing: Use whole numbers for break counts/durations and numbers for speeds."},
      {"all three",
       [](SettingsSavingTest& t) {
         t.preferences.seconds.value = "0";
         t.pacing.rate_interval.value = "61";
         t.loop_failure = [] { throw ValueError("Relisting settings are too large."); };
       },
       "Not saved: Clicker: Use a time limit of 1–120 seconds.; Pacing: Speed change interval "
       "must be 1-60 seconds.; Relisting: Relisting settings are too large."},
      {"relisting alone",
       [](SettingsSavingTest& t) {
         t.loop_failure = [] { throw OsError("Cannot write Varnlo Loop.json."); };
       },
       "Not saved: Relisting: Cannot write Varnlo Loop.json."},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    SettingsSaverPorts p = ports([this] {
      ++loop_saves;
      if (loop_failure) loop_failure();
    });
    p.preferences_path = fresh / "Varnlo Preferences.json";
    p.break_settings_path = fresh / "Varnlo Breaks.json";
    SettingsSaver one(std::move(p));
    preferences = PreferencesPage();
    pacing = PacingPage();
    loop_failure = nullptr;
    loop_saves = 0;
    after_saves = 0;
    c.arrange(*this);

    EXPECT_FALSE(one.save_settings()) << c.name;
    EXPECT_EQ(hint.value, c.hint) << c.name;
    EXPECT_EQ(loop_saves, 1) << c.name;   // relisting is attempted whatever failed before it
    EXPECT_EQ(after_saves, 1) << c.name;  // and so is the after-save step
    const bool clicker_failed = std::string(c.hint).find("Clicker: ") != std::string::npos;
    const bool pacing_failed = std::string(c.hint).find("Pacing: ") != std::string::npos;
    EXPECT_NE(std::filesystem::exists(fresh / "Varnlo Preferences.json"), clicker_failed) << c.name;
    EXPECT_NE(std::filesystem::exists(fresh / "Varnlo Breaks.json"), pacing_failed) << c.name;
  }
}

TEST_F(SettingsSavingTest, TkErrorsFailTheirGroupOtherErrorsLeave) {
  RefusedSwitch refused;
  PreferenceVariables with_refused{preferences.rate,          preferences.seconds,
                                   preferences.confirm_enter, preferences.until_success,
                                   preferences.auto_enabled,  refused,
                                   preferences.store_name,    preferences.close_escape};
  SettingsSaver tk_failing({timers,
                            hint,
                            with_refused,
                            pacing.variables(),
                            folder / "Varnlo Preferences.json",
                            folder / "Varnlo Breaks.json",
                            {},  // no relisting settings: two groups only
                            {}});
  EXPECT_FALSE(tk_failing.save_settings());
  EXPECT_EQ(hint.value, "Not saved: Clicker: expected boolean value but got \"maybe\"");
  EXPECT_TRUE(std::filesystem::exists(folder / "Varnlo Breaks.json"));

  loop_failure = [] { throw std::logic_error("not a settings error"); };
  EXPECT_THROW(saver.save_settings(), std::logic_error);
}

TEST_F(SettingsSavingTest, DirectSaveTakesThePlaceOfThePendingOne) {
  saver.schedule_settings_save();
  timers.advance(200);
  EXPECT_TRUE(saver.save_settings());
  EXPECT_EQ(loop_saves, 1);
  EXPECT_EQ(timers.pending(), 0u);
  timers.advance(1000);
  EXPECT_EQ(loop_saves, 1);
}

}  // namespace
}  // namespace varn::ui
