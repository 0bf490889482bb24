// The relisting settings as the window joins them with the panel's inputs, checks them leniently
// or as ready to start, and writes them: the exact bytes, the size cap at its boundary, and a
// failed write that changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::failure_text;
using test::SetupRig;

constexpr const char* kNotDigits =
    "ValueError: Use whole quantity and meso price values without commas.";
constexpr const char* kOutOfRange =
    "ValueError: Enter a positive quantity and meso price within game limits.";

// A window with every capture a relisting run needs, and the record ready for quantity 5 at 250.
struct Ready {
  explicit Ready(SettingsSizeLimits limits = {}) : rig(world, clock, limits) {
    test::capture_dialogs(rig.flows.state, scene.target());
    rig.flows.state.loop_config = test::ready_loop_config(scene.rect(), "5", "250");
    rig.loop_quantity.value = "5";
    rig.loop_price.value = "250";
    rig.auto_enabled.value = true;
    rig.retry_enabled.value = true;
  }
  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig;
};

TEST(RelistingSettings, TheInputsAreTrimmedAndCheckedInBothModes) {
  struct Case {
    const char* name;
    std::function<void(Ready&)> change;
    const char* lenient;
    const char* complete;
  };
  const std::vector<Case> cases{
      {"ready", [](Ready&) {}, "(none)", "(none)"},
      {"blanks around", [](Ready& r) { r.rig.loop_quantity.value = " 5\t"; }, "(none)", "(none)"},
      {"inner blank", [](Ready& r) { r.rig.loop_price.value = "2 50"; }, kNotDigits, kNotDigits},
      {"comma", [](Ready& r) { r.rig.loop_price.value = "1,250"; }, kNotDigits, kNotDigits},
      {"other script", [](Ready& r) { r.rig.loop_quantity.value = "５"; }, kNotDigits, kNotDigits},
      {"11 digits", [](Ready& r) { r.rig.loop_price.value = "00000000250"; }, kNotDigits,
       kNotDigits},
      {"no price", [](Ready& r) { r.rig.loop_price.value = ""; }, "(none)", kOutOfRange},
      {"quantity 0", [](Ready& r) { r.rig.loop_quantity.value = "0"; }, kOutOfRange, kOutOfRange},
      {"quantity 32768", [](Ready& r) { r.rig.loop_quantity.value = "32768"; }, kOutOfRange,
       kOutOfRange},
      {"price 2147483648", [](Ready& r) { r.rig.loop_price.value = "2147483648"; }, kOutOfRange,
       kOutOfRange},
      {"quantity changed after the reference", [](Ready& r) { r.rig.loop_quantity.value = "6"; },
       "(none)", "ValueError: Capture TO SELL with the same quantity and price before starting."},
      {"limits, reference retaken",
       [](Ready& r) {
         r.rig.loop_quantity.value = "32767";
         r.rig.loop_price.value = "2147483647";
         r.rig.flows.state.loop_config =
             test::ready_loop_config(r.scene.rect(), "32767", "2147483647");
       },
       "(none)", "(none)"},
      {"no confirmation captures, none needed",
       [](Ready& r) {
         r.rig.loop_confirm.value = false;
         r.rig.flows.state.loop_config["captures"].erase("confirm_ok");
       },
       "(none)", "(none)"},
      {"no confirmation captures, needed",
       [](Ready& r) { r.rig.flows.state.loop_config["captures"].erase("confirm_ok"); }, "(none)",
       "ValueError: Capture the item, both selected inventory tabs, Open Store and its "
       "confirmation controls first."},
      {"window resized",
       [](Ready& r) {
         r.scene.resize_by(20, 0);
         r.rig.flows.state.target = r.scene.target();
         r.rig.flows.state.dialog_target = CalibrationBinding{r.scene.identity(), r.scene.rect()};
         r.rig.flows.state.retry_target = r.rig.flows.state.dialog_target;
       },
       "(none)", "ValueError: Relisting layout changed. Capture the loop controls again."},
      {"no permit", [](Ready& r) { r.rig.flows.state.target.reset(); }, "(none)",
       "ValueError: Capture the permit first."},
      // The switches are checked before the captures are looked at.
      {"popup handling off",
       [](Ready& r) {
         r.rig.retry_enabled.value = false;
         r.rig.flows.state.dialog_cal = {};
       },
       "(none)",
       "ValueError: Enable automatic store name and Retry popup before starting the loop."},
      {"no popup capture", [](Ready& r) { r.rig.flows.state.retry_target.reset(); }, "(none)",
       "ValueError: Retry popup: capture its message first. Mouse mode also needs the OK button."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ready r;
    c.change(r);
    const SetupState before = r.rig.flows.state;
    EXPECT_EQ(failure_text([&] { r.rig.flows.current_loop_settings(false); }), c.lenient);
    EXPECT_EQ(failure_text([&] { r.rig.flows.current_loop_settings(true); }), c.complete);
    EXPECT_EQ(r.rig.flows.state, before);
  }
}

TEST(RelistingSettings, TheJoinedSettingsKeepTheRecordsOrderWithTheInputsPutIn) {
  Ready r;
  r.rig.loop_quantity.value = " 7 ";
  r.rig.loop_price.value = "";
  r.rig.loop_confirm.value = false;
  Json expected = r.rig.flows.state.loop_config;
  expected["quantity"] = "7";
  expected["price"] = "";
  expected["confirm"] = false;
  const Json joined = r.rig.flows.current_loop_settings();
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(joined.dump(), expected.dump());  // same key order
}

TEST(RelistingSettings, ASaveWritesTheExactBytesAndMakesThemTheSettings) {
  Ready r;
  r.rig.loop_confirm.value = false;
  r.rig.flows.state.loop_config["captures"]["etc"]["point"] = Json::array({120, 111});
  r.rig.flows.save_loop_settings();
  const Json saved = r.rig.flows.state.loop_config;
  EXPECT_FALSE(saved.at("confirm").get<bool>());
  EXPECT_EQ(testing::read_file(r.rig.loop_file()), write_json_line(saved));
  EXPECT_EQ(read_loop_settings(r.rig.loop_file()), saved);
}

TEST(RelistingSettings, TheSizeCapIsInclusiveAndARefusedSaveChangesNothing) {
  std::size_t size = 0;
  {
    Ready probe;
    probe.rig.loop_confirm.value = false;
    size = write_json_line(probe.rig.flows.current_loop_settings()).size();
  }
  {
    Ready exact(SettingsSizeLimits{.loop_settings = size});
    exact.rig.loop_confirm.value = false;
    exact.rig.flows.save_loop_settings();
    EXPECT_EQ(testing::read_file(exact.rig.loop_file()).size(), size);
  }
  Ready over(SettingsSizeLimits{.loop_settings = size - 1});
  testing::write_file(over.rig.loop_file(), "old");
  over.rig.loop_confirm.value = false;
  const SetupState before = over.rig.flows.state;
  EXPECT_EQ(failure_text([&] { over.rig.flows.save_loop_settings(); }),
            "ValueError: Relisting settings are too large.");
  EXPECT_EQ(over.rig.flows.state, before);
  EXPECT_EQ(testing::read_file(over.rig.loop_file()), "old");
}

TEST(RelistingSettings, AFailedWriteKeepsTheSettingsAndTheFolderClean) {
  Ready r;
  std::filesystem::create_directory(r.rig.loop_file());  // a folder in the file's place
  r.rig.loop_quantity.value = "6";
  const SetupState before = r.rig.flows.state;
  EXPECT_TRUE(failure_text([&] { r.rig.flows.save_loop_settings(); }).starts_with("OsError: "));
  EXPECT_EQ(r.rig.flows.state, before);
  EXPECT_EQ(r.rig.dir.entries(), std::vector<std::string>{"Varnlo Loop.json"});
}

}  // namespace
}  // namespace varn::ui
