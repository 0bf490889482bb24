#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "support/fake_clock.h"
#include "support/ui/setup/dialog_scene.h"
#include "support/ui/setup/setup_rig.h"
#include "ui/setup/setup_flows.h"

namespace varn::ui {
namespace {

using test::DialogScene;
using test::failure_text;
using test::SetupRig;

PatchSample sample_of(int seed) {
  PatchSample s(48, Rgb{20, 20, 30});
  for (int i = 0; i < 10; ++i) s[static_cast<std::size_t>(i)] = Rgb{230, 220, seed + i};
  return s;
}

DialogCalibration cal(Point header, std::optional<Point> field, Point ok, int seed) {
  DialogCalibration c;
  c.header = header;
  c.sample = sample_of(seed);
  c.field = field;
  c.ok = ok;
  return c;
}

Json loop_at(const WindowRect& r) {
  // Captures in the order they were taken, not the key order.
  return Json{{"version", 1},
              {"rect", {r.left, r.top, r.right, r.bottom}},
              {"captures",
               {{"item", {{"point", {700, 470}}, {"sample", {{1, 2, 3}}}}},
                {"cash", {{"point", {690, 440}}, {"sample", {{4, 5, 6}}}}}}},
              {"quantity", "1"},
              {"price", "100"},
              {"confirm", true},
              {"sale_reference", nullptr}};
}

class WindowFollowingTest : public ::testing::Test {
 protected:
  WindowFollowingTest() {
    SetupState& s = rig.flows.state;
    s.target = scene.target();
    const CalibrationBinding here{scene.identity(), scene.rect()};
    s.dialog_cal = cal({400, 220}, Point{380, 260}, {560, 330}, 100);
    s.dialog_target = here;
    s.retry_cal = cal({420, 240}, std::nullopt, {450, 300}, 150);
    s.retry_target = here;
    s.loop_config = loop_at(scene.rect());
  }

  sim::World world;
  testing::FakeClock clock;
  DialogScene scene{world};
  SetupRig rig{world, clock};
};

TEST_F(WindowFollowingTest, ADragMovesEveryBoundCaptureAndTheTarget) {
  rig.confirm_enter.value = false;
  rig.flows.refresh_capture_indicators();
  const std::vector<std::string> badges = rig.indicators.badge_texts();
  const SetupState before = rig.flows.state;

  scene.move_by(40, -10);
  rig.flows.check_capture_window();

  const SetupState& s = rig.flows.state;
  const WindowRect moved{140, 40, 940, 640};
  EXPECT_EQ(s.target,
            Target(scene.identity(), {before.target->point().x + 40, before.target->point().y - 10},
                   moved));
  EXPECT_EQ(s.dialog_cal, cal({440, 210}, Point{420, 250}, {600, 320}, 100));
  EXPECT_EQ(s.retry_cal, cal({460, 230}, std::nullopt, {490, 290}, 150));
  EXPECT_EQ(s.dialog_target, (CalibrationBinding{scene.identity(), moved}));
  EXPECT_EQ(s.retry_target, (CalibrationBinding{scene.identity(), moved}));
  Json loop = loop_at(moved);
  loop["captures"]["item"]["point"] = {740, 460};
  loop["captures"]["cash"]["point"] = {730, 430};
  EXPECT_EQ(s.loop_config, loop);
  EXPECT_TRUE(s.capture_window_valid);
  EXPECT_EQ(rig.indicators.badge_texts(), badges);
  EXPECT_EQ(badges, (std::vector<std::string>{"Permit: Captured", "Store name: Captured (3/3)",
                                              "Retry popup: Captured (2/2)"}));
  // Following changes memory only.
  EXPECT_TRUE(rig.dir.entries().empty());
}

TEST_F(WindowFollowingTest, ForeignBindingsAndAnEmptyRelistingRectStay) {
  SetupState& s = rig.flows.state;
  s.dialog_target = CalibrationBinding{scene.identity(), {0, 0, 800, 600}};  // an older position
  s.retry_target = CalibrationBinding{{scene.identity().handle, 9999}, scene.rect()};
  s.loop_config = default_loop_settings();
  SetupState expected = s;

  scene.move_by(40, -10);
  rig.flows.follow_idle_window();

  expected.target = scene.target();
  EXPECT_EQ(s, expected);
}

TEST_F(WindowFollowingTest, AnUnmovedWindowChangesNothing) {
  const SetupState before = rig.flows.state;
  rig.flows.follow_idle_window();
  EXPECT_EQ(rig.flows.state, before);
  rig.flows.state.capture_window_valid = false;
  rig.flows.check_capture_window();
  EXPECT_EQ(rig.flows.state, before);  // valid again, nothing else touched
}

struct Loss {
  const char* name;
  std::function<void(sim::World&, DialogScene&)> happen;
  const char* error;
};

const Loss kLosses[] = {
    {"Resized", [](sim::World&, DialogScene& s) { s.resize_by(20, 0); },
     "ValueError: Game size changed. Capture the permit and dialogs at this size again."},
    {"MovedAndResized",
     [](sim::World&, DialogScene& s) {
       s.move_by(40, -10);
       s.resize_by(0, -30);
     },
     "ValueError: Game size changed. Capture the permit and dialogs at this size again."},
    {"Closed", [](sim::World&, DialogScene& s) { s.close(); },
     "ValueError: Captured game closed. Capture the permit in the new window."},
    {"HandleReusedByAnotherProcess",
     [](sim::World&, DialogScene& s) { s.replace_by_new_process(); },
     "ValueError: Captured game closed. Capture the permit in the new window."},
    {"BoundsUnreadable",
     [](sim::World& w, DialogScene& s) {
       s.move_by(40, -10);
       w.fail("GetWindowRect", {.result = 0, .count = -1});
     },
     "OsError: Cannot read game window bounds."},
};

class WindowLossTest : public WindowFollowingTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(WindowLossTest, FollowingRefusesAndTheCheckMarksTheCapturesInvalid) {
  const SetupState before = rig.flows.state;
  GetParam().happen(world, scene);

  EXPECT_EQ(failure_text([&] { rig.flows.follow_idle_window(); }), GetParam().error);
  EXPECT_EQ(rig.flows.state, before);

  EXPECT_EQ(failure_text([&] { rig.flows.check_capture_window(); }), "(none)");
  SetupState invalid = before;
  invalid.capture_window_valid = false;
  EXPECT_EQ(rig.flows.state, invalid);
  EXPECT_EQ(rig.indicators.badge_texts(),
            (std::vector<std::string>{"Permit: Capture again", "Store name: Not captured (0/1)",
                                      "Retry popup: Not captured (0/1)"}));
}

INSTANTIATE_TEST_SUITE_P(Table, WindowLossTest, ::testing::ValuesIn(kLosses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowFollowingTest, AMoveDuringARunIsNotFollowedUntilTheRunEnds) {
  rig.session.start(rig.flows.state.target, 3, 20);
  ASSERT_TRUE(rig.session.active);
  const SetupState before = rig.flows.state;

  scene.move_by(40, -10);
  rig.flows.follow_idle_window();
  EXPECT_EQ(rig.flows.state, before);
  rig.flows.check_capture_window();
  EXPECT_FALSE(rig.flows.state.capture_window_valid);
  EXPECT_EQ(rig.flows.state.target, before.target);
  EXPECT_EQ(rig.indicators.badge_texts()[0], "Permit: Capture again");

  rig.session.stop();
  rig.flows.check_capture_window();
  EXPECT_TRUE(rig.flows.state.capture_window_valid);
  EXPECT_EQ(rig.flows.state.target, scene.target());
  EXPECT_EQ(rig.flows.state.dialog_target, (CalibrationBinding{scene.identity(), scene.rect()}));
  EXPECT_EQ(rig.indicators.badge_texts(),
            (std::vector<std::string>{"Permit: Captured", "Store name: Captured (1/1)",
                                      "Retry popup: Captured (1/1)"}));
}

TEST_F(WindowFollowingTest, ACheckAsksForIdentityAndRectTwiceAndReadsNoPixels) {
  scene.move_by(40, -10);
  world.clear_calls();
  rig.flows.check_capture_window();
  std::vector<std::string> queries;
  for (const sim::Call& c : world.calls()) {
    EXPECT_NE(c.function, "BitBlt");
    if (c.function == "IsWindow" || c.function == "GetWindowThreadProcessId" ||
        c.function == "GetWindowRect") {
      queries.push_back(c.function);
    }
  }
  EXPECT_EQ(queries,
            (std::vector<std::string>{"IsWindow", "GetWindowThreadProcessId", "GetWindowRect",
                                      "IsWindow", "GetWindowThreadProcessId", "GetWindowRect"}));
}

TEST_F(WindowFollowingTest, WithoutATargetTheCheckOnlyMarksValidAndRefreshes) {
  rig.flows.state = SetupState{};
  rig.flows.state.capture_window_valid = false;
  world.clear_calls();
  rig.flows.check_capture_window();
  EXPECT_TRUE(rig.flows.state.capture_window_valid);
  EXPECT_TRUE(world.calls().empty());
  EXPECT_EQ(rig.indicators.badge_texts()[0], "Permit: Not captured");
  EXPECT_FALSE(rig.inputs.calls.empty());  // the dependent inputs are refreshed first
}

}  // namespace
}  // namespace varn::ui
