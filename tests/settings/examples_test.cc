// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/geometry.h"
#include "core/json.h"
#include "core/name_text.h"
#include "desktop/desktop_api.h"
#include "settings/break_config.h"
#include "settings/constants.h"
#include "settings/dialog_captures.h"
#include "settings/hotkeys.h"
#include "settings/pickup_chat.h"
#include "settings/preferences.h"
#include "settings/run_journal.h"
#include "settings/shortcut_file.h"
#include "settings/store_limits.h"
#include "settings/target.h"
#include "settings/window_moves.h"

namespace varn {
namespace {
// clang-format off
[[maybe_unused]] void break_config_example(const std::filesystem::path& folder) {
  // example: settings/break_config.h
  BreakConfig config{.enabled = true, .click_min = 500, .click_max = 900};
  config.validate();                                   // throws ValueError with the sentence
  write_break_config(folder / "Varnlo Breaks.json", config);
  BreakConfig stored = read_break_config(folder / "Varnlo Breaks.json");   // never fails
  // end example
  (void)stored;
}

[[maybe_unused]] void constants_example(DesktopApi& desktop, int& down) {
  // example: settings/constants.h
  for (const KeyName& m : MODIFIERS) if (desktop.pressed(m.code)) ++down;  // Ctrl, Alt, Shift
  std::optional<int> f6 = special_key_code("F6");                        // 117
  Hotkey stop = parse_hotkey(DEFAULT_SHORTCUTS.second);                  // 17, 18, 88
  // end example
  (void)f6;
}

[[maybe_unused]] void dialog_captures_example(
    const std::filesystem::path& folder, const std::filesystem::path& path, const Target& target,
    DialogCalibration& dialog_cal, const std::optional<CalibrationBinding>& dialog_target,
    const DialogCalibration& retry_cal, const std::optional<CalibrationBinding>& retry_target,
    bool capture_window_valid) {
  // example: settings/dialog_captures.h
  write_dialog_captures(folder / "Varnlo Dialogs.json", target.rect(), dialog_cal, retry_cal);
  if (auto saved = read_dialog_captures(path, target.rect())) {
    if (dialog_cal.empty()) dialog_cal = saved->name;
  }
  CaptureIndicators ready = capture_indicators(target, dialog_cal, dialog_target, retry_cal,
                                               retry_target, capture_window_valid);
  // end example
  (void)ready;
}

[[maybe_unused]] void hotkeys_example(DesktopApi& desktop) {
  // example: settings/hotkeys.h
  Hotkey h = parse_hotkey("shift + ctrl + 1");   // label "Ctrl+Shift+1", keys 17, 16, 49
  auto [toggle, stop] = hotkey_pair("Ctrl+Alt+S", "Ctrl+Alt+X");
  ActionHotkeys actions = action_hotkeys("Ctrl+Alt+S", "Ctrl+Alt+X", "Ctrl+Alt+R");
  Hotkey loop = loop_hotkey("Ctrl+Alt+L", actions, parse_hotkey("Alt+B"));
  if (held(desktop, stop.keys)) return;              // any object with pressed(int)
  if (held_exact([&](int vk) { return desktop.pressed(vk); }, loop.keys)) return;
  // end example
}

[[maybe_unused]] void pickup_chat_example(const std::filesystem::path& folder,
                                          const ActionHotkeys& actions) {
  // example: settings/pickup_chat.h
  PickupSettings p = pickup_settings("alt+b", "6", actions);   // {"Alt+B", 6.0}
  ChatSettings c = chat_settings("", 10);                       // no shortcut, 10 s
  write_pickup_settings(folder / "Varnlo Pickup.json", p);
  // {"shortcut": "Alt+B", "rate": 6.0}
  PickupSettings stored = read_pickup_settings(folder / "Varnlo Pickup.json");
  // end example
}

[[maybe_unused]] void preferences_example(const std::filesystem::path& folder) {
  // example: settings/preferences.h
  Json prefs = read_preferences(folder / "Varnlo Preferences.json");   // never fails
  prefs["store_name"] = "My Store";
  write_preferences(folder / "Varnlo Preferences.json", prefs);        // validates first
  // end example
}

[[maybe_unused]] void run_journal_example(const std::filesystem::path& folder) {
  // example: settings/run_journal.h
  RunJournal journal(folder / "Varnlo Run Log.jsonl");
  journal.record("stop", {{"reason", "Stopped by user."}});
  // {"time": "2024-05-01 14:03:22+0200", "event": "stop", "reason": "Stopped by user."}\r\n
  std::optional<Json> last = journal.last_stop();
  // end example
}

[[maybe_unused]] void shortcut_file_example(const std::filesystem::path& settings_path,
                                            const std::optional<Hotkey>& pickup_key) {
  // example: settings/shortcut_file.h
  ActionHotkeys actions = load_action_hotkeys(settings_path);          // never fails
  Hotkey loop = load_loop_hotkey(settings_path, actions, pickup_key);
  actions = save_action_hotkeys(settings_path, "ctrl+alt+s", "Ctrl+Alt+X", "Ctrl+Alt+R",
                                loop.label, pickup_key);
  // {"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "reopen": "Ctrl+Alt+R", "loop": "Ctrl+Alt+L"}
  // end example
}

[[maybe_unused]] void store_limits_example() {
  // example: settings/store_limits.h
  std::string name = name_text("  My Store ");        // "My Store"
  RunLimits run = limits("2.5", 20);                    // {2.5, 20.0}
  limits("0.5", "20");   // throws ValueError("Use 1–20 double-click attempts per second.")
  // end example
  (void)run;
}

[[maybe_unused]] void target_example(DesktopApi& desktop) {
  // example: settings/target.h
  const WindowIdentity front = *desktop.foreground();
  Target target(front, desktop.cursor(), desktop.rect(front.handle));
  if (desktop.foreground() != target.identity()) return;
  std::unordered_set<Target> seen{target};
  // end example
}

[[maybe_unused]] void window_moves_example(const WindowRect& saved_rect,
                                           const WindowRect& current_rect,
                                           const DialogCalibration& cal, const Json& loop_config) {
  // example: settings/window_moves.h
  WindowOffset d = window_offset(saved_rect, current_rect);   // ValueError when resized
  DialogCalibration moved = move_calibration(cal, d.dx, d.dy);
  Json loop = move_loop_captures(loop_config, current_rect);
  // end example
}
// clang-format on
}  // namespace
}  // namespace varn
