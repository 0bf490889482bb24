// "Varnlo Settings.json", the main settings file: the four global action shortcuts, Start / stop
// ("toggle"), Emergency stop ("stop"), Close & reopen ("reopen") and Relisting loop / stop
// ("loop"), stored as their labels. Every other settings file lies beside it.
//
//   ActionHotkeys actions = load_action_hotkeys(settings_path);          // never fails
//   Hotkey loop = load_loop_hotkey(settings_path, actions, pickup_key);
//   actions = save_action_hotkeys(settings_path, "ctrl+alt+s", "Ctrl+Alt+X", "Ctrl+Alt+R",
//                                 loop.label, pickup_key);
//   // {"toggle": "Ctrl+Alt+S", "stop": "Ctrl+Alt+X", "reopen": "Ctrl+Alt+R", "loop": "Ctrl+Alt+L"}
//
// Each reader reads the file anew (at most 4097 bytes; more than 4096 makes it unusable) and falls
// back on its own, shortcut by shortcut, so the program always starts with all four set. Reading
// never writes; only the save creates or changes the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "settings/hotkeys.h"

namespace varn {

// The largest shortcut file its readers accept. The writer has no limit of its own, but never
// writes a file its readers would refuse (see save_action_hotkeys).
inline constexpr std::size_t kShortcutFileMaxBytes = 4096;

// The labels of the stored Start / stop and Emergency stop shortcuts, checked together by
// hotkey_pair; DEFAULT_SHORTCUTS whole when the file is missing, unreadable, too large, not a JSON
// object, lacks either member, or hotkey_pair refuses them. Never fails.
std::pair<std::string, std::string> load_hotkeys(const std::filesystem::path& path);

// Start / stop and Emergency stop from load_hotkeys, and the stored "reopen" when action_hotkeys
// accepts it beside them; otherwise default_reopen_shortcut of the two (also when "reopen" is
// missing). Never fails.
ActionHotkeys load_action_hotkeys(const std::filesystem::path& path);

// The stored "loop" when loop_hotkey accepts it beside `hotkeys` and `pickup`; otherwise the first
// of Ctrl+Alt+L, K, J, Y, T, G that it accepts. ValueError "Choose a separate relisting loop
// shortcut." when none is.
Hotkey load_loop_hotkey(const std::filesystem::path& path, std::span<const Hotkey> hotkeys,
                        const std::optional<Hotkey>& pickup = std::nullopt);

// Checks the three action shortcut texts with action_hotkeys and, when given, `loop` with
// loop_hotkey beside the new action shortcuts and `pickup`; then replaces the file with their
// labels (temporary ".varn-<random>.tmp" in the same folder) and returns the action shortcuts.
// Without `loop`, a text "loop" of the current file is carried over unchanged, unless the file is
// unusable or carrying it would make the new file larger than the readers accept. Throws the
// ValueErrors of the shortcut rules before anything is written, or the OsError of the write (the
// old file then stays as it was and no temporary file is left).
ActionHotkeys save_action_hotkeys(const std::filesystem::path& path, std::string_view toggle,
                                  std::string_view stop, std::string_view reopen,
                                  std::optional<std::string_view> loop = std::nullopt,
                                  const std::optional<Hotkey>& pickup = std::nullopt);

}  // namespace varn
