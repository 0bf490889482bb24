#include "settings/shortcut_file.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "settings/constants.h"

namespace varn {

namespace {

constexpr std::string_view kTempPrefix = ".varn-";
constexpr std::string_view kTempSuffix = ".tmp";

// The file's top-level object, or nullopt when the file is unusable: missing or unreadable, more
// than 4096 bytes, not JSON, or JSON of another kind.
std::optional<Json> read_shortcut_file(const std::filesystem::path& path) {
  std::optional<Json> doc = read_json_file(path, kShortcutFileMaxBytes);
  if (!doc || !doc->is_object()) return std::nullopt;
  return doc;
}

}  // namespace

std::pair<std::string, std::string> load_hotkeys(const std::filesystem::path& path) {
  const std::pair<std::string, std::string> defaults{std::string(DEFAULT_SHORTCUTS.first),
                                                     std::string(DEFAULT_SHORTCUTS.second)};
  try {
    const std::optional<Json> doc = read_shortcut_file(path);
    if (!doc || !doc->contains("toggle") || !doc->contains("stop")) return defaults;
    auto [toggle, stop] = hotkey_pair(hotkey_text(doc->at("toggle")), hotkey_text(doc->at("stop")));
    return {std::move(toggle.label), std::move(stop.label)};
  } catch (const std::exception&) {
    // A valid stored member is never paired with a default: either both stored ones or neither.
    return defaults;
  }
}

ActionHotkeys load_action_hotkeys(const std::filesystem::path& path) {
  const auto [toggle, stop] = load_hotkeys(path);
  // Chosen before the file is read again: the pair is valid, so one of the three candidates,
  // which have three different main keys, always fits beside it.
  const std::string fallback = default_reopen_shortcut(toggle, stop);
  try {
    const std::optional<Json> doc = read_shortcut_file(path);
    if (doc) {
      const auto reopen = doc->find("reopen");
      // A present null is a stored value too, and is refused like any other non-shortcut.
      const std::string text = reopen != doc->end() ? hotkey_text(*reopen) : fallback;
      return action_hotkeys(toggle, stop, text);
    }
  } catch (const std::exception&) {
  }
  return action_hotkeys(toggle, stop, fallback);
}

Hotkey load_loop_hotkey(const std::filesystem::path& path, std::span<const Hotkey> hotkeys,
                        const std::optional<Hotkey>& pickup) {
  try {
    const std::optional<Json> doc = read_shortcut_file(path);
    if (doc && doc->contains("loop")) {
      return loop_hotkey(hotkey_text(doc->at("loop")), hotkeys, pickup);
    }
  } catch (const std::exception&) {
  }
  for (std::string_view candidate : kLoopShortcutCandidates) {
    try {
      return loop_hotkey(candidate, hotkeys, pickup);
    } catch (const ValueError&) {
    }
  }
  throw ValueError("Choose a separate relisting loop shortcut.");
}

ActionHotkeys save_action_hotkeys(const std::filesystem::path& path, std::string_view toggle,
                                  std::string_view stop, std::string_view reopen,
                                  std::optional<std::string_view> loop,
                                  const std::optional<Hotkey>& pickup) {
  ActionHotkeys actions = action_hotkeys(toggle, stop, reopen);
  Json record = Json::object();
  record["toggle"] = actions[0].label;
  record["stop"] = actions[1].label;
  record["reopen"] = actions[2].label;
  std::string text;
  if (loop) {
    record["loop"] = loop_hotkey(*loop, actions, pickup).label;
    text = write_json_line(record);
  } else {
    text = write_json_line(record);
    // The stored text is carried over as it is, untested: the Keys page always gives `loop`, so
    // only other callers rely on this, and they must not lose the player's choice.
    const std::optional<Json> current = read_shortcut_file(path);
    if (current && current->contains("loop") && current->at("loop").is_string()) {
      record["loop"] = current->at("loop");
      std::string with_loop = write_json_line(record);
      // A carried text long enough to push the file past the readers' limit would make every
      // shortcut fall back at the next start; such a text is left out instead.
      if (with_loop.size() <= kShortcutFileMaxBytes) text = std::move(with_loop);
    }
  }
  atomic_bytes(path, text, kTempPrefix, kTempSuffix);
  return actions;
}

}  // namespace varn
