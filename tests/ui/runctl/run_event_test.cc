#include "ui/runctl/run_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/runctl/run_control_rig.h"

namespace varn::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::varn::testing::RunControlRig;

const std::vector<std::string> kKeys = {"id",
                                        "event",
                                        "client_time",
                                        "code",
                                        "action",
                                        "os",
                                        "cxx_runtime",
                                        "screen",
                                        "game",
                                        "captured_game",
                                        "focused",
                                        "tk_scaling",
                                        "permit",
                                        "name_capture",
                                        "retry_capture",
                                        "capture_layout_valid",
                                        "auto_name",
                                        "auto_retry",
                                        "until_success",
                                        "confirm_enter",
                                        "active",
                                        "clicks",
                                        "retries",
                                        "elapsed",
                                        "rate",
                                        "name_stage",
                                        "loop_stage",
                                        "loop_cycles",
                                        "name_hits",
                                        "retry_hits",
                                        "retry_cooldown"};

std::vector<std::string> keys_of(const Json& event) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : event.items()) keys.push_back(key);
  return keys;
}

class RunEventTest : public ::testing::Test {
 protected:
  const Json& send(std::string_view event = "stop", std::string_view action = "none",
                   std::string_view reason = "Stopped by user.") {
    rig.control.remote_diagnostic(event, action, reason);
    EXPECT_FALSE(rig.diagnostics.events.empty());
    return rig.diagnostics.events.back();
  }
  RunControlRig rig;
};

TEST_F(RunEventTest, TheThirtyOneKeysInOrder) {
  rig.capture_permit();
  rig.setup.indicators = {true, true, true, true, true, true};
  rig.variables.set_flag(OptionSwitch::kAutoName, true);
  const Json& event = send();
  ASSERT_THAT(keys_of(event), ElementsAreArray(kKeys));
  EXPECT_EQ(write_json_line(event),
            R"({"id": "00000000000000000000000000000001", "event": "stop", )"
            R"("client_time": 1714565002, "code": "user_stop", "action": "none", "os": "win32", )"
            R"("cxx_runtime": ")" +
                std::string(runtime_version()) +
                R"(", "screen": [1920, 1080], "game": [800, 600], "captured_game": [800, 600], )"
                R"("focused": true, "tk_scaling": 1.333, "permit": true, "name_capture": true, )"
                R"("retry_capture": true, "capture_layout_valid": true, "auto_name": true, )"
                R"("auto_retry": false, "until_success": false, "confirm_enter": true, )"
                R"("active": false, "clicks": 0, "retries": 0, "elapsed": 0, "rate": 0.0, )"
                R"("name_stage": "none", "loop_stage": "none", "loop_cycles": 0, "name_hits": 0, )"
                R"("retry_hits": 0, "retry_cooldown": false})");
  ASSERT_EQ(rig.health.bound.size(), 1u);
  EXPECT_EQ(rig.health.bound[0].first, event);
  EXPECT_EQ(rig.health.bound[0].second, RunControlRig::kInstallation);
}

TEST_F(RunEventTest, WithoutATargetTheWindowFieldsAreEmpty) {
  const Json& event = send("capture_error", "capture", "Focus the game first.");
  EXPECT_EQ(event.at("game"), Json::array());
  EXPECT_EQ(event.at("captured_game"), Json::array());
  EXPECT_EQ(event.at("focused"), false);
  EXPECT_EQ(event.at("permit"), false);
  EXPECT_EQ(event.at("name_capture"), false);
  EXPECT_EQ(event.at("retry_capture"), false);
  EXPECT_EQ(event.at("code"), "other");
}

TEST_F(RunEventTest, AClosedGameWindowStillSendsTheCapturedSize) {
  rig.capture_permit();
  rig.world.close_window(rig.game.window());
  const Json& event = send();
  EXPECT_EQ(event.at("game"), Json::array());
  EXPECT_EQ(event.at("focused"), false);
  EXPECT_EQ(event.at("captured_game"), Json::array({800, 600}));
}

TEST(LiveGameSizeTest, ReportsSidesFrom1To100000) {
  struct Row {
    int width, height;
    Json size;
  };
  const Row rows[] = {{0, 600, Json::array()},
                      {1, 1, Json::array({1, 1})},
                      {100000, 600, Json::array({100000, 600})},
                      {800, 100001, Json::array()},
                      {-5, 600, Json::array()}};
  for (const Row& row : rows) {
    EXPECT_EQ(live_game_size({10, 20, 10 + row.width, 20 + row.height}), row.size)
        << row.width << " x " << row.height;
  }
  EXPECT_EQ(rect_size({10, 20, 5, 20 + 100001}), Json::array({-5, 100001}));  // never tested
}

TEST_F(RunEventTest, EnterModeNeedsOnlyTheHeaders) {
  rig.capture_permit();
  rig.setup.indicators = {.permit = true, .name_header = true, .retry_header = true};
  const Json& with_enter = send();
  EXPECT_EQ(with_enter.at("name_capture"), true);
  EXPECT_EQ(with_enter.at("retry_capture"), true);
  rig.variables.set_flag(OptionSwitch::kConfirmEnter, false);
  const Json& with_clicks = send();
  EXPECT_EQ(with_clicks.at("name_capture"), false);
  EXPECT_EQ(with_clicks.at("retry_capture"), false);
  EXPECT_EQ(with_clicks.at("confirm_enter"), false);
}

TEST_F(RunEventTest, ChatRepeatModeMakesEveryActionChat) {
  rig.session.chat_mode = true;  // a chat-repeat run's flag stays set after its stop
  EXPECT_EQ(send("capture_success", "capture", "").at("action"), "chat");
  EXPECT_EQ(send("stop", "none", "Stopped by user.").at("action"), "chat");
}

// A stop reason may name a file or the store; only its code may leave the program.
TEST_F(RunEventTest, NoReasonTextLeavesTheProgram) {
  const std::string reason = R"(Cannot open C:\Users\Ann\Varnlo Settings.json for "Ann's Store".)";
  const std::string sent = write_json_line(send("start_error", "start", reason));
  EXPECT_EQ(sent.find("Varnlo Settings"), std::string::npos);
  EXPECT_EQ(sent.find("Ann"), std::string::npos);
}

TEST_F(RunEventTest, OptionalKeysFollowOnlyWhenNotEmpty) {
  const Json opening = {{"attempt", 1}, {"first_seen", 0.0}};
  rig.control.remote_diagnostic("opening_timing", "none", "", &opening);
  EXPECT_EQ(keys_of(rig.diagnostics.events.back()).back(), "opening");
  const Json none = Json::object();
  rig.control.remote_diagnostic("opening_timing", "none", "", &none);
  EXPECT_EQ(keys_of(rig.diagnostics.events.back()).size(), 31u);
}

TEST_F(RunEventTest, AFailureLosesTheEventAndNothingElse) {
  rig.view.on_query = [] { throw std::runtime_error("The root window is gone."); };
  rig.control.remote_diagnostic("stop", "none", "Stopped by user.");  // does not throw
  EXPECT_TRUE(rig.diagnostics.events.empty());
  EXPECT_TRUE(rig.health.bound.empty());
  rig.view.on_query = nullptr;

  rig.health.fail = true;
  rig.control.remote_diagnostic("stop");
  EXPECT_TRUE(rig.diagnostics.events.empty());  // bound before it is submitted

  rig.health.fail = false;
  rig.diagnostics.accept = false;  // a full or closed queue is no error
  rig.control.remote_diagnostic("stop");
  EXPECT_EQ(rig.health.bound.size(), 1u);
}

TEST(RunEventUnboundTest, WithoutAMonitorTheEventIsSubmittedUnboundAndWithoutASinkNotBuilt) {
  RunControlRig rig;
  ::varn::testing::FakeDiagnostics sink;
  int ids = 0;
  RunControl unbound({rig.scheduler, rig.session, rig.desktop, rig.journal, rig.variables, rig.view,
                      rig.setup, rig.gate, rig.modes},
                     rig.clock.as_clock(), "1.19.22",
                     ::varn::testing::fake_diagnostics_link(sink, nullptr, ids));
  unbound.remote_diagnostic("stop");
  EXPECT_EQ(sink.events.size(), 1u);

  RunControl silent({rig.scheduler, rig.session, rig.desktop, rig.journal, rig.variables, rig.view,
                     rig.setup, rig.gate, rig.modes},
                    rig.clock.as_clock(), "1.19.22");
  silent.remote_diagnostic("stop");
  EXPECT_EQ(ids, 1);  // no id was even drawn
}

TEST(RunSampleTest, SamplesTheHandlersAndTheRelistingStage) {
  RunControlRig rig;
  EXPECT_EQ(run_sample(rig.session), RunSample{});
  rig.session.auto_retry =
      std::make_unique<AutoRetry>(rig.desktop, rig.game.target(), DialogCalibration{},
                                  std::vector<int>{17}, rig.clock.as_clock());
  rig.session.auto_retry->retries = 3;
  rig.session.auto_retry->cooldown = true;
  EXPECT_EQ(run_sample(rig.session), (RunSample{"none", false, 3, true, "none"}));
}

}  // namespace
}  // namespace varn::ui
