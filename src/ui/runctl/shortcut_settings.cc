#include "ui/runctl/shortcut_settings.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "core/number_text.h"
#include "settings/hotkeys.h"
#include "settings/pickup_chat.h"
#include "settings/shortcut_file.h"
#include "ui/runctl/number_forms.h"

namespace varn::ui {

namespace {

// The interval handed to the chat check of the shortcut save: it only fills the argument, and
// passes the validator's interval test.
constexpr double kChatCheckInterval = 10;

}  // namespace

ShortcutSettings::ShortcutSettings(ShortcutSettingsPorts ports) : ports_(std::move(ports)) {}

void ShortcutSettings::set_hint(const std::string& text) {
  ports_.variables.set_text(StatusText::kHint, text);
}

void ShortcutSettings::apply_hotkeys() {
  RunControl& control = ports_.control;
  control.stop();  // the run ends whatever the outcome below
  KeysPageVariables& page = ports_.page;
  ShortcutsInForce& in_force = control.state.shortcuts;
  try {
    const std::string toggle = page.toggle.get();
    const std::string stop = page.stop.get();
    const std::string reopen = page.reopen.get();
    const std::string pickup_text = page.pickup_shortcut.get();

    // The rows first, then the pickup fields against them; the result only validates.
    const ActionHotkeys actions = action_hotkeys(toggle, stop, reopen);
    pickup_settings(pickup_text, Json(page.pickup_rate.get()), actions);
    const Hotkey typed_pickup = parse_hotkey(pickup_text);
    Hotkey loop = loop_hotkey(page.loop.get(), actions, typed_pickup);
    // Against the pickup shortcut in force as well (with none, only the Z test again).
    loop_hotkey(loop.label, {}, in_force.pickup);
    if (in_force.chat) {
      const std::vector<std::optional<Hotkey>> others{actions[0], actions[1], actions[2], loop,
                                                      typed_pickup};
      chat_settings(Json(in_force.chat->label), Json(kChatCheckInterval), others);
    }
    ActionHotkeys saved =
        save_action_hotkeys(ports_.paths.settings, toggle, stop, reopen, loop.label, typed_pickup);

    // In force only now that the file holds them.
    ShortcutEdges& edges = control.state.edges;
    in_force.loop = std::move(loop);
    page.loop.set(in_force.loop.label);
    edges.previous_loop = false;
    in_force.actions = std::move(saved);
    ports_.session.stop_keys = in_force.actions[1].keys;
    page.toggle.set(in_force.actions[0].label);
    page.stop.set(in_force.actions[1].label);
    page.reopen.set(in_force.actions[2].label);
    edges.ready = false;
    edges.previous_toggle = false;
    edges.previous_reopen = false;
    refresh_hotkey_label();
    set_hint(kShortcutsSavedText);
  } catch (const ValueError& refusal) {
    set_hint(kShortcutsUnchangedPrefix + std::string(refusal.what()));
  } catch (const OsError& failure) {
    set_hint(kShortcutsUnchangedPrefix + std::string(failure.what()));
  }
}

void ShortcutSettings::refresh_hotkey_label() {
  const ShortcutsInForce& in_force = ports_.control.state.shortcuts;
  std::string summary = "Start / stop: " + in_force.actions[0].label;
  summary += "\nEmergency stop: " + in_force.actions[1].label;
  summary += "\nClose & reopen: " + in_force.actions[2].label + " (game focused; no countdown)";
  summary += "\nRelisting loop / stop: " + in_force.loop.label + " (game focused; 5s countdown)";
  if (in_force.chat) summary += "\nChat repeat / stop: " + in_force.chat->label;
  ports_.page.active_hotkeys.set(summary);
  if (ports_.set_loop_button_caption) {
    ports_.set_loop_button_caption(kLoopButtonPrefix + in_force.loop.label);
  }
}

void ShortcutSettings::save_pickup() {
  RunControl& control = ports_.control;
  control.stop();  // before anything is validated: the run ends even when the save is refused
  KeysPageVariables& page = ports_.page;
  ShortcutsInForce& in_force = control.state.shortcuts;
  try {
    std::vector<Hotkey> others(in_force.actions.begin(), in_force.actions.end());
    others.push_back(in_force.loop);
    if (in_force.chat) others.push_back(*in_force.chat);
    const PickupSettings saved =
        pickup_settings(page.pickup_shortcut.get(), Json(page.pickup_rate.get()), others);
    write_pickup_settings(ports_.paths.pickup, saved);

    in_force.pickup = parse_hotkey(saved.shortcut);
    page.pickup_warning.set("");
    page.pickup_shortcut.set(saved.shortcut);
    page.pickup_rate.set(real_text(saved.rate));
    control.state.edges.ready = false;
    control.state.edges.previous_pickup = false;
    std::string hint = "Pickup saved: " + saved.shortcut + " toggles Z at ";
    append_general(hint, saved.rate);
    hint += " presses/s.";
    set_hint(hint);
  } catch (const ValueError& refusal) {
    set_hint(kPickupUnchangedPrefix + std::string(refusal.what()));
  } catch (const OsError& failure) {
    set_hint(kPickupUnchangedPrefix + std::string(failure.what()));
  }
}

void ShortcutSettings::save_chat() {
  RunControl& control = ports_.control;
  control.stop();
  KeysPageVariables& page = ports_.page;
  ShortcutsInForce& in_force = control.state.shortcuts;
  try {
    const std::vector<std::optional<Hotkey>> others{in_force.actions[0], in_force.actions[1],
                                                    in_force.actions[2], in_force.loop,
                                                    in_force.pickup};
    const ChatSettings saved =
        chat_settings(Json(page.chat_shortcut.get()), Json(page.chat_interval.get()), others);
    write_pickup_settings(ports_.paths.chat, saved);

    if (saved.shortcut.empty()) {
      in_force.chat.reset();
    } else {
      in_force.chat = parse_hotkey(saved.shortcut);
    }
    page.chat_shortcut.set(saved.shortcut);
    page.chat_interval.set(real_text(saved.interval));
    control.state.edges.ready = false;
    control.state.edges.previous_chat = false;
    refresh_hotkey_label();
    set_hint(in_force.chat ? kChatSavedText : kChatDisabledText);
  } catch (const ValueError& refusal) {
    set_hint(kChatUnchangedPrefix + std::string(refusal.what()));
  } catch (const OsError& failure) {
    set_hint(kChatUnchangedPrefix + std::string(failure.what()));
  }
}

bool ShortcutSettings::begin_recording() {
  RunState& state = ports_.control.state;
  if (state.recording_shortcut) return false;  // one recording at a time
  ports_.control.stop();
  state.recording_shortcut = true;
  state.edges.ready = false;
  return true;
}

void ShortcutSettings::record_label(ShortcutRow row, std::string_view label) {
  row_variable(row).set(std::string(label));
}

void ShortcutSettings::end_recording() {
  RunState& state = ports_.control.state;
  state.recording_shortcut = false;
  state.edges.ready = false;
}

StringVariable& ShortcutSettings::row_variable(ShortcutRow row) {
  KeysPageVariables& page = ports_.page;
  switch (row) {
    case ShortcutRow::kToggle:
      return page.toggle;
    case ShortcutRow::kStop:
      return page.stop;
    case ShortcutRow::kReopen:
      return page.reopen;
    case ShortcutRow::kLoop:
      return page.loop;
    case ShortcutRow::kChat:
      break;
  }
  return page.chat_shortcut;
}

}  // namespace varn::ui
