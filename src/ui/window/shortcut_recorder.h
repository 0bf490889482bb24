// The shortcut recording window: the "Record" buttons of the Keys page open a small window that
// holds the application's input (a local grab) until one key combination is pressed; its
// canonical label goes into the button's row, and the window closes. Esc and the window's close
// button close it with the row unchanged. Nothing is saved: the row takes effect when the player
// applies or saves it.
//
//   ShortcutRecorder recorder(tk, desktop, shortcut_settings);
//   button.configure(
//       {{"-command", tk::Command([&] { recorder.record_hotkey(ShortcutRow::kLoop); })}});
//
// The modifiers of a combination are the keys held at the moment its main key's event is handled,
// as the desktop reports them (not the event's modifier bits). While the window is open the poll
// loop neither polls the shortcuts nor steps the click session (RunState::recording_shortcut).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/desktop_api.h"
#include "ui/runctl/shortcut_settings.h"
#include "ui/tk/interp.h"
#include "ui/tk/widget.h"

namespace varn::ui {

inline constexpr const char* kRecorderTitle = "Press your shortcut";
inline constexpr const char* kRecorderText =
    "Press the desired key combination.\nEsc cancels. Then save the relevant shortcut settings.";

// The label a key press records: the Tk key symbol upper-cased as the main key, after the
// modifiers that `pressed` reports down (Ctrl, Alt, Shift). None for Escape, a modifier alone,
// a symbol that is no main key, or a combination the shortcut grammar refuses.
std::optional<std::string> recorded_label(std::string_view keysym, const KeyState& pressed);

class ShortcutRecorder {
 public:
  ShortcutRecorder(tk::Interp& tk, DesktopApi& desktop, ShortcutSettings& settings);
  ShortcutRecorder(const ShortcutRecorder&) = delete;
  ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;
  // Closes an open recording window.
  ~ShortcutRecorder();

  // Opens the recording window for `row`. Does nothing while one is open; otherwise stops the
  // run first.
  void record_hotkey(ShortcutRow row);

  // The open recording window, none while no recording is open.
  const std::optional<tk::Widget>& window() const { return window_; }

 private:
  tk::EventFlow key(const tk::Event& event, ShortcutRow row);
  void finish();

  tk::Interp& tk_;
  DesktopApi& desktop_;
  ShortcutSettings& settings_;
  std::optional<tk::Widget> window_;
};

}  // namespace varn::ui
