// The two handler builders: which captures each needs for the window and the confirmation mode,
// the store-name sentence last, and what the handlers are given.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_data.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::failure_text;
using test::SetupRig;

constexpr const char* kNameUnbound =
    "ValueError: Store name: capture the dialog for this game window first.";
constexpr const char* kNameKeys =
    "ValueError: Store name: capture its message first. Mouse mode also needs the field and OK "
    "button.";
constexpr const char* kRetryMissing =
    "ValueError: Retry popup: capture its message first. Mouse mode also needs the OK button.";
constexpr const char* kBadName = "ValueError: Enter a store name with 1–40 visible characters.";

class DialogHandlersTest : public ::testing::Test {
 protected:
  DialogHandlersTest() { test::capture_dialogs(rig.flows.state, scene.target()); }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
};

TEST_F(DialogHandlersTest, EachBuilderNeedsTheKeysOfItsModeForThisWindow) {
  struct Case {
    const char* name;
    std::function<void(SetupRig&, const DialogScene&)> change;
    const char* name_submit;  // auto_name_handler(true)
    const char* name_detect;  // auto_name_handler(false)
    const char* retry;
  };
  const std::vector<Case> cases{
      {"everything, Enter mode", [](SetupRig&, const DialogScene&) {}, "(none)", "(none)",
       "(none)"},
      {"titles only, Enter mode",
       [](SetupRig& r, const DialogScene&) {
         r.flows.state.dialog_cal.field.reset();
         r.flows.state.dialog_cal.ok.reset();
         r.flows.state.retry_cal.ok.reset();
       },
       "(none)", "(none)", "(none)"},
      {"everything, mouse mode",
       [](SetupRig& r, const DialogScene&) { r.confirm_enter.value = false; }, "(none)", "(none)",
       "(none)"},
      {"no OK buttons, mouse mode",
       [](SetupRig& r, const DialogScene&) {
         r.confirm_enter.value = false;
         r.flows.state.dialog_cal.ok.reset();
         r.flows.state.retry_cal.ok.reset();
       },
       kNameKeys, "(none)", kRetryMissing},
      {"no field, mouse mode",
       [](SetupRig& r, const DialogScene&) {
         r.confirm_enter.value = false;
         r.flows.state.dialog_cal.field.reset();
       },
       kNameKeys, "(none)", "(none)"},
      {"no messages",
       [](SetupRig& r, const DialogScene&) {
         r.flows.state.dialog_cal = {};
         r.flows.state.retry_cal = {};
       },
       kNameKeys, kNameKeys, kRetryMissing},
      {"no permit", [](SetupRig& r, const DialogScene&) { r.flows.state.target.reset(); },
       kNameUnbound, kNameUnbound, kRetryMissing},
      {"bound to another window",
       [](SetupRig& r, const DialogScene& sc) {
         const CalibrationBinding other{{sc.identity().handle, sc.identity().pid + 1}, sc.rect()};
         r.flows.state.dialog_target = other;
         r.flows.state.retry_target = other;
       },
       kNameUnbound, kNameUnbound, kRetryMissing},
      {"bound to another rectangle",
       [](SetupRig& r, const DialogScene& sc) {
         WindowRect moved = sc.rect();
         moved.right += 1;
         r.flows.state.dialog_target = CalibrationBinding{sc.identity(), moved};
         r.flows.state.retry_target = CalibrationBinding{sc.identity(), moved};
       },
       kNameUnbound, kNameUnbound, kRetryMissing},
      {"blank store name", [](SetupRig& r, const DialogScene&) { r.store_name.value = "   "; },
       kBadName, kBadName, "(none)"},
      {"41 characters",
       [](SetupRig& r, const DialogScene&) { r.store_name.value = std::string(41, 'a'); }, kBadName,
       kBadName, "(none)"},
      // The captures are tested before the name.
      {"blank name, no message",
       [](SetupRig& r, const DialogScene&) {
         r.store_name.value = " ";
         r.flows.state.dialog_cal = {};
       },
       kNameKeys, kNameKeys, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::World w;
    testing::FakeClock fc;
    DialogScene sc(w);
    SetupRig r(w, fc);
    test::capture_dialogs(r.flows.state, sc.target());
    c.change(r, sc);
    const SetupRig::Snapshot before = r.snapshot();
    EXPECT_EQ(failure_text([&] { r.flows.auto_name_handler(true); }), c.name_submit);
    EXPECT_EQ(failure_text([&] { r.flows.auto_name_handler(false); }), c.name_detect);
    EXPECT_EQ(failure_text([&] { r.flows.auto_retry_handler(); }), c.retry);
    EXPECT_EQ(r.snapshot(), before);
  }
}

TEST_F(DialogHandlersTest, HandlersGetTheirOwnCopyAndTheSwitchesOfTheMoment) {
  rig.store_name.value = "  Varn Shop \t";
  rig.confirm_enter.value = false;
  rig.until_success.value = true;
  rig.run.stop_keys = {17, 16, 77};
  const std::unique_ptr<AutoName> name = rig.flows.auto_name_handler(false);
  const std::unique_ptr<AutoRetry> retry = rig.flows.auto_retry_handler();
  EXPECT_EQ(name->name, "Varn Shop");
  EXPECT_FALSE(name->submit);
  EXPECT_FALSE(name->use_enter);
  EXPECT_EQ(name->poll_interval, 0.02);
  EXPECT_EQ(name->stop_keys, (std::vector<int>{17, 16, 77}));
  EXPECT_EQ(name->target, scene.target());
  EXPECT_TRUE(retry->unlimited);
  EXPECT_FALSE(retry->use_enter);
  EXPECT_EQ(retry->stop_keys, (std::vector<int>{17, 16, 77}));

  // Captures taken afterwards reach only the next handlers.
  const DialogCalibration kept = rig.flows.state.dialog_cal;
  rig.flows.state.dialog_cal.header->x += 5;
  rig.flows.state.retry_cal = {};
  EXPECT_EQ(name->cal, kept);
  EXPECT_TRUE(retry->cal.header.has_value());

  rig.until_success.value = false;
  rig.confirm_enter.value = true;
  rig.flows.state.retry_cal = test::full_calibration(scene.rect());
  const std::unique_ptr<AutoRetry> limited = rig.flows.auto_retry_handler();
  EXPECT_FALSE(limited->unlimited);
  EXPECT_TRUE(limited->use_enter);
  EXPECT_TRUE(rig.flows.auto_name_handler()->submit);
}

}  // namespace
}  // namespace varn::ui
