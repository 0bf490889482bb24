#include "ui/window/shortcut_recorder.h"

#include <array>
#include <utility>

#include "core/error.h"
#include "settings/constants.h"
#include "settings/hotkeys.h"

namespace varn::ui {

namespace {

// Key symbols of the modifier keys themselves, upper-cased: pressed alone they keep the window
// waiting for the main key.
constexpr std::array<std::string_view, 6> kModifierSymbols{"CONTROL_L", "CONTROL_R", "ALT_L",
                                                           "ALT_R",     "SHIFT_L",   "SHIFT_R"};

}  // namespace

std::optional<std::string> recorded_label(std::string_view keysym, const KeyState& pressed) {
  if (keysym == "Escape") return std::nullopt;
  std::string name(keysym);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (std::string_view modifier : kModifierSymbols) {
    if (name == modifier) return std::nullopt;
  }
  if (name.size() != 1 && !special_key_code(name)) return std::nullopt;
  std::string text;
  for (const KeyName& modifier : MODIFIERS) {
    if (pressed(modifier.code)) {
      text += modifier.name;
      text += '+';
    }
  }
  text += name;
  try {
    return parse_hotkey(text).label;
  } catch (const ValueError&) {
    return std::nullopt;  // ignored: the window keeps waiting
  }
}

ShortcutRecorder::ShortcutRecorder(tk::Interp& tk, DesktopApi& desktop, ShortcutSettings& settings)
    : tk_(tk), desktop_(desktop), settings_(settings) {}

ShortcutRecorder::~ShortcutRecorder() {
  if (!window_) return;
  try {
    if (window_->exists()) window_->destroy();
  } catch (...) {
    // The interpreter is being torn down; its windows go with it.
  }
}

void ShortcutRecorder::record_hotkey(ShortcutRow row) {
  if (!settings_.begin_recording()) return;  // one recording at a time
  try {
    const tk::Widget top = tk_.root().child("toplevel");
    window_ = top;
    tk_.call({"wm", "title", top, kRecorderTitle});
    const tk::Widget label = top.child("ttk::label", {{"-text", kRecorderText}, {"-padding", 20}});
    tk_.call({"pack", label});
    tk_.bind(top.path(), "<KeyPress>",
             [this, row](const tk::Event& event) { return key(event, row); });
    tk_.call(
        {"wm", "protocol", top, "WM_DELETE_WINDOW", tk::Command([this] { finish(); }, top.path())});
    tk_.call({"grab", "set", top});
    tk_.call({"focus", top});
  } catch (...) {
    // A window that could not be made must not leave the shortcuts switched off.
    finish();
    throw;
  }
}

tk::EventFlow ShortcutRecorder::key(const tk::Event& event, ShortcutRow row) {
  if (event.keysym == "Escape") {
    finish();
    return tk::EventFlow::kBreak;
  }
  const std::optional<std::string> label =
      recorded_label(event.keysym, [this](int vk) { return desktop_.pressed(vk); });
  if (label) {
    try {
      settings_.record_label(row, *label);
    } catch (...) {
      finish();  // the window closes all the same; the error goes on to the callback chain
      throw;
    }
    finish();
  }
  return tk::EventFlow::kBreak;
}

void ShortcutRecorder::finish() {
  settings_.end_recording();
  std::optional<tk::Widget> window = std::exchange(window_, std::nullopt);
  if (window && window->exists()) window->destroy();
}

}  // namespace varn::ui
