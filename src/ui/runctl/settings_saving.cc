#include "ui/runctl/settings_saving.h"

#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "settings/break_config.h"
#include "settings/preferences.h"
#include "ui/ports/controls.h"

namespace varn::ui {

namespace {

// Runs one group; a failure of the four kinds a group may fail with becomes `prefix` and its
// sentence in `errors`.
template <class Write>
void save_group(std::vector<std::string>& errors, const char* prefix, Write&& write) {
  try {
    write();
  } catch (const ValueError& e) {
    errors.push_back(prefix + std::string(e.what()));
  } catch (const OsError& e) {
    errors.push_back(prefix + std::string(e.what()));
  } catch (const TypeError& e) {
    errors.push_back(prefix + std::string(e.what()));
  } catch (const TkError& e) {
    errors.push_back(prefix + std::string(e.what()));
  }
}

}  // namespace

Json preference_values(const PreferenceVariables& p) {
  Json values = Json::object();
  values["rate"] = p.rate.get();
  values["seconds"] = p.seconds.get();
  values["confirm_enter"] = p.confirm_enter.get();
  values["until_success"] = p.until_success.get();
  values["auto_enabled"] = p.auto_enabled.get();
  values["retry_enabled"] = p.retry_enabled.get();
  values["store_name"] = p.store_name.get();
  values["close_escape"] = p.close_escape.get();
  return values;
}

SettingsSaver::SettingsSaver(SettingsSaverPorts ports) : ports_(std::move(ports)) {}

SettingsSaver::~SettingsSaver() { ports_.scheduler.cancel(save_timer_); }

void SettingsSaver::schedule_settings_save() {
  if (save_timer_ != 0) {
    ports_.scheduler.cancel(save_timer_);
    save_timer_ = 0;
  }
  ports_.settings_hint.set(kSettingsChangedText);
  save_timer_ = ports_.scheduler.after(kSettingsSaveDelayMs, [this] { save_settings(); });
}

bool SettingsSaver::save_settings() {
  if (save_timer_ != 0) {
    // From the timer itself this finds nothing left to cancel.
    ports_.scheduler.cancel(save_timer_);
    save_timer_ = 0;
  }
  std::vector<std::string> errors;
  save_group(errors, "Clicker: ", [this] {
    write_preferences(ports_.preferences_path, preference_values(ports_.preferences));
  });
  save_group(errors, "Pacing: ", [this] {
    write_break_config(ports_.break_settings_path, read_break_settings(ports_.pacing));
  });
  if (ports_.save_loop_settings) save_group(errors, "Relisting: ", ports_.save_loop_settings);
  if (ports_.after_save) ports_.after_save();

  if (errors.empty()) {
    ports_.settings_hint.set(kSettingsSavedText);
    return true;
  }
  std::string text = kNotSavedPrefix;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) text += "; ";
    text += errors[i];
  }
  ports_.settings_hint.set(text);
  return false;
}

}  // namespace varn::ui
