// The Keys page: checking and saving the four action shortcuts, the summary of the shortcuts in
// force, saving the pickup and chat-repeat settings, and the run-control side of recording a
// shortcut (the recording window itself is the window's). Plain C++ against the page's text
// variables; the shortcuts in force live in RunControl::state, where the poll loop reads them.
//
//   ShortcutSettings keys({control, session, variables, page, paths,
//                          [&](std::string_view text) { loop_caption.set(std::string(text)); }});
//   keys.refresh_hotkey_label();   // once, when the summary variable exists
//   keys.apply_hotkeys();          // "Apply & save shortcuts"
//   keys.save_pickup();            // "Save pickup settings"
//
// Every save stops the current run first, whether or not it then succeeds. A refused or failed
// save changes nothing but the status line: the shortcuts in force, the files, the summary and
// the page's texts stay as they were. Tk errors of the variables are not caught here.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "session/click_session.h"
#include "ui/ports/variables.h"
#include "ui/runctl/ports.h"
#include "ui/runctl/run_control.h"

namespace varn::ui {

inline constexpr const char* kShortcutsUnchangedPrefix = "Shortcuts unchanged: ";
inline constexpr const char* kShortcutsSavedText =
    "Shortcuts saved. Release the keys, then focus the game.";
inline constexpr const char* kPickupUnchangedPrefix = "Pickup settings unchanged: ";
inline constexpr const char* kChatUnchangedPrefix = "Chat settings unchanged: ";
inline constexpr const char* kChatSavedText =
    "Chat settings saved. Close chat, focus the game, then press your toggle.";
inline constexpr const char* kChatDisabledText =
    "Chat toggle disabled. Set and save a shortcut to enable.";
inline constexpr const char* kLoopButtonPrefix = "Start relisting loop (5s) · ";

// The rows that a recording can fill, by the index of their "Record" button.
enum class ShortcutRow { kToggle = 0, kStop = 1, kReopen = 2, kLoop = 3, kChat = 4 };
inline constexpr int kShortcutRows = 5;

// The Keys page's text variables.
struct KeysPageVariables {
  StringVariable& toggle;  // "Start / stop"
  StringVariable& stop;    // "Emergency stop"
  StringVariable& reopen;  // "Close & reopen"
  StringVariable& loop;    // "Relisting loop / stop"
  StringVariable& pickup_shortcut;
  StringVariable& pickup_rate;  // presses per second as typed
  StringVariable& chat_shortcut;
  StringVariable& chat_interval;   // seconds as typed
  StringVariable& active_hotkeys;  // the summary of the shortcuts in force
  StringVariable& pickup_warning;  // the red line under the pickup settings
};

// The settings files the page writes, all beside each other.
struct KeysPagePaths {
  std::filesystem::path settings;  // "Varnlo Settings.json": the four action shortcuts
  std::filesystem::path pickup;    // "Varnlo Pickup.json"
  std::filesystem::path chat;      // "Varnlo Chat.json"
};

struct ShortcutSettingsPorts {
  RunControl& control;  // stop, and the shortcuts and edges in force
  ClickSession& session;
  RunVariables& variables;  // the status line
  KeysPageVariables page;
  KeysPagePaths paths;
  // Writes the caption of the Home page's relisting-loop start button; empty (or a no-op) while
  // the button does not exist yet.
  std::function<void(std::string_view caption)> set_loop_button_caption;
};

class ShortcutSettings {
 public:
  explicit ShortcutSettings(ShortcutSettingsPorts ports);
  ShortcutSettings(const ShortcutSettings&) = delete;
  ShortcutSettings& operator=(const ShortcutSettings&) = delete;

  // Stops the run, then checks the four rows against each other and the pickup and chat
  // shortcuts, writes the shortcuts file and only then puts the shortcuts in force (the
  // emergency stop's keys in the session too), rewriting the rows with canonical labels. The
  // first refusal shows as "Shortcuts unchanged: " and its sentence.
  void apply_hotkeys();

  // The summary of the shortcuts in force (four lines, a fifth for a chat shortcut) and the
  // relisting-loop button's caption.
  void refresh_hotkey_label();

  // Stop, validate against the other shortcuts in force, write the file, put the toggle in force
  // and show the saved values back on the page. Refusals after "Pickup settings unchanged: " or
  // "Chat settings unchanged: ". An empty chat shortcut switches chat repeat off.
  void save_pickup();
  void save_chat();

  // --- Recording a shortcut into a row ---
  // A recording begins: false while one is open (nothing happens then); otherwise stops the run
  // and marks the recording open, with the shortcuts not ready.
  bool begin_recording();
  // An accepted combination: its label goes into the row's text. Nothing is saved.
  void record_label(ShortcutRow row, std::string_view label);
  // The recording window closed, however it closed.
  void end_recording();

  // The row's text variable.
  StringVariable& row_variable(ShortcutRow row);

 private:
  void set_hint(const std::string& text);

  ShortcutSettingsPorts ports_;
};

}  // namespace varn::ui
