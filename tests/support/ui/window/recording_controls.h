// What the window's controls run, replaced by callables that note each call as one line
// ("arm capture", "arm reopen 0", "record_hotkey 4", "apply_hotkeys") and do nothing else, so the
// control that runs one shows and says nothing: tests see which control reached what, with which
// arguments.
//
//   testing::RecordingControls recording;
//   VarnApp app(tk, &desktop, path, AppServices::defaults(), recording.controls());
//   app.home.capture_button.call({"invoke"});
//   EXPECT_EQ(recording.calls, std::vector<std::string>{"arm capture"});
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window/controls.h"

namespace varn::testing {

struct RecordingControls {
  // Callables that write into this object, which must outlive them.
  ui::WindowControls controls() {
    const auto note = [this](std::string call) { return [this, call] { calls.push_back(call); }; };
    return ui::WindowControls{
        .arm =
            [this](ui::SetupAction action, std::optional<int> countdown) {
              std::string call = "arm " + std::string(ui::setup_action_text(action));
              if (countdown) call += " " + std::to_string(*countdown);
              calls.push_back(std::move(call));
            },
        .record_hotkey =
            [this](int index) { calls.push_back("record_hotkey " + std::to_string(index)); },
        .apply_hotkeys = note("apply_hotkeys"),
        .save_pickup = note("save_pickup"),
        .save_chat = note("save_chat"),
        .save_break_settings = note("save_break_settings"),
        .check_for_updates = note("check_for_updates"),
        .install_update = note("install_update"),
        .restart = note("restart"),
        .install_health_hooks = note("install_health_hooks"),
        .start_health = note("start_health"),
    };
  }

  // Every call so far, oldest first.
  std::vector<std::string> calls;
};

}  // namespace varn::testing
