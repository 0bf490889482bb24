// The settings pages' variables held in memory, with the values construction fills them with
// when no settings file exists, and the Keys page wired to run control on the simulated game.
//
//   KeysRig keys;                                 // RunControlRig + Keys page + ShortcutSettings
//   keys.page.loop.value = "Ctrl+Alt+Z";
//   keys.settings.apply_hotkeys();
//   EXPECT_EQ(keys.rig.variables.hint(), "Shortcuts unchanged: ...");
#pragma once

#include <filesystem>
#include <string>

#include "support/ui/memory_variable.h"
#include "support/ui/runctl/run_control_rig.h"
#include "ui/runctl/mode_starts.h"
#include "ui/runctl/pacing_settings.h"
#include "ui/runctl/settings_saving.h"
#include "ui/runctl/shortcut_settings.h"

namespace varn::testing {

using Text = test::MemoryVariable<std::string>;
using Switch = test::MemoryVariable<bool>;

struct KeysPage {
  Text toggle{"Ctrl+Alt+S"};
  Text stop{"Ctrl+Alt+X"};
  Text reopen{"Ctrl+Alt+R"};
  Text loop{"Ctrl+Alt+L"};
  Text pickup_shortcut{"Alt+B"};
  Text pickup_rate{"6.0"};
  Text chat_shortcut{""};
  Text chat_interval{"10.0"};
  Text active_hotkeys;
  Text pickup_warning;

  ui::KeysPageVariables variables() {
    return {toggle,      stop,          reopen,        loop,           pickup_shortcut,
            pickup_rate, chat_shortcut, chat_interval, active_hotkeys, pickup_warning};
  }
};

struct PacingPage {
  Switch break_enabled{false};
  Switch slow_enabled{false};
  Switch vary_enabled{false};
  Text click_min{"3000"};
  Text click_max{"5000"};
  Text seconds_min{"60"};
  Text seconds_max{"180"};
  Text slow_rate{"1"};
  Text rate_min{"3"};
  Text rate_max{"10"};
  Text rate_interval{"3"};

  ui::PacingVariables variables() {
    return {break_enabled, slow_enabled, vary_enabled, click_min, click_max,    seconds_min,
            seconds_max,   slow_rate,    rate_min,     rate_max,  rate_interval};
  }
};

struct PreferencesPage {
  Text rate{"3"};
  Text seconds{"20"};
  Switch confirm_enter{true};
  Switch until_success{false};
  Switch auto_enabled{false};
  Switch retry_enabled{false};
  Text store_name{"S"};
  Switch close_escape{false};

  ui::PreferenceVariables variables() {
    return {rate,         seconds,       confirm_enter, until_success,
            auto_enabled, retry_enabled, store_name,    close_escape};
  }
};

// Run control on the simulated game with the Keys page: the shortcut settings and the pickup and
// chat starts over the page's variables, the files in the rig's folder.
struct KeysRig {
  KeysRig()
      : settings(
            {rig.control,
             rig.session,
             rig.variables,
             page.variables(),
             {settings_path(), rig.folder / "Varnlo Pickup.json", rig.folder / "Varnlo Chat.json"},
             [this](std::string_view caption) { loop_button = caption; }}),
        starts({rig.control,
                rig.session,
                rig.desktop,
                rig.setup,
                rig.gate,
                rig.variables,
                {page.pickup_shortcut, page.pickup_rate, page.chat_interval}}) {}

  std::filesystem::path settings_path() const { return rig.folder / "Varnlo Settings.json"; }

  RunControlRig rig;
  KeysPage page;
  std::string loop_button;  // the relisting-loop button's caption
  ui::ShortcutSettings settings;
  ui::PickupChatStarts starts;
};

}  // namespace varn::testing
