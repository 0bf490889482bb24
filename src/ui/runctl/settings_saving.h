// The automatic save of the settings pages: every write of a traced variable (the main pages'
// preferences, the Pacing page) schedules one save 500 ms later, replacing any earlier one, so a
// burst of typing ends in a single save. A save writes three groups, each to its own file,
// atomically and independently of the others: the preferences, the pacing settings and the
// relisting settings. The outcome goes to the settings status text.
//
//   SettingsSaver saver({scheduler, settings_hint, preferences, pacing,
//                        folder / "Varnlo Preferences.json", folder / "Varnlo Breaks.json",
//                        save_loop, after_save});
//   saver.schedule_settings_save();   // the write trace of each traced variable
//   if (!saver.save_settings()) return;   // at once (close, arm, ...); the hint says why
//
// A failed group shows as "Clicker: ", "Pacing: " or "Relisting: " and its sentence; the groups'
// texts are joined with "; " after "Not saved: ". Only value, OS, type and Tk errors are a failed
// group; any other error leaves save_settings.
#pragma once

#include <filesystem>
#include <functional>

#include "core/json.h"
#include "ui/ports/scheduler.h"
#include "ui/ports/variables.h"
#include "ui/runctl/pacing_settings.h"

namespace varn::ui {

inline constexpr int kSettingsSaveDelayMs = 500;
inline constexpr const char* kSettingsChangedText = "Settings changed; saving...";
inline constexpr const char* kSettingsSavedText =
    "Settings saved - restored after reopening or updating.";

// The main pages' preference variables, in the order of the preference record's keys.
struct PreferenceVariables {
  StringVariable& rate;     // attempts per second, as typed
  StringVariable& seconds;  // the time limit, as typed
  BoolVariable& confirm_enter;
  BoolVariable& until_success;
  BoolVariable& auto_enabled;
  BoolVariable& retry_enabled;
  StringVariable& store_name;
  BoolVariable& close_escape;
};

// The preference record from the variables' current values (text as typed, switches as
// booleans), in PREFERENCE_DEFAULTS order.
Json preference_values(const PreferenceVariables& preferences);

struct SettingsSaverPorts {
  Scheduler& scheduler;
  StringVariable& settings_hint;
  PreferenceVariables preferences;
  PacingVariables pacing;
  std::filesystem::path preferences_path;     // "Varnlo Preferences.json"
  std::filesystem::path break_settings_path;  // "Varnlo Breaks.json"
  // Writes the relisting settings from the Home page (its sentences as ValueError); empty while
  // the window holds no relisting settings, and then that group is not attempted.
  std::function<void()> save_loop_settings;
  // Runs on every save after the groups, whatever they gave (the window stores its installation
  // identifier there once); empty: nothing.
  std::function<void()> after_save;
};

class SettingsSaver {
 public:
  explicit SettingsSaver(SettingsSaverPorts ports);
  SettingsSaver(const SettingsSaver&) = delete;
  SettingsSaver& operator=(const SettingsSaver&) = delete;
  ~SettingsSaver();

  // The write trace of every traced variable: cancels a pending save, shows
  // kSettingsChangedText and arms a save 500 ms from now.
  void schedule_settings_save();

  // Cancels a pending save, then writes every group; true when every attempted group was
  // written.
  bool save_settings();

  // Whether a scheduled save is pending.
  bool pending() const { return save_timer_ != 0; }

 private:
  SettingsSaverPorts ports_;
  TimerId save_timer_ = 0;
};

}  // namespace varn::ui
