// The window operations that other parts of the program carry out: arming and the run starts
// (the setup flows), the shortcut, pickup, chat and pacing saves and the settings save (run
// control), the update jobs, and the health monitor's hooks, start and end. The window's controls,
// timers and traces reach each of them through this one interface; the part that builds an
// operation implements it here.
//
//   VarnApp app(tk, nullptr, std::nullopt, AppServices::defaults(),
//               [](VarnApp& window) { return std::make_unique<ProgramOperations>(window); });
//
// RecordingOperations notes each call and does nothing else, so the control that runs it shows and
// says nothing (no status text, no state change): tests use it to see which operation a control
// reached, with which arguments.
//
// Every call is made on the user-interface thread; errors pass to the caller (for a control, the
// callback-error chain).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varn::ui {

class WindowOperations {
 public:
  virtual ~WindowOperations() = default;

  // --- Setup and capture flows ---
  // Stops what runs, checks the setup for `action`, counts down (5 s unless given) and performs
  // the action: "capture", "detect", "test", "header", "field", "ok", "retry_header", "retry_ok",
  // "loop_" + a relisting capture key, "loop_sale", "loop_start", "start", "reopen".
  virtual void arm(std::string_view action, std::optional<int> countdown_seconds) = 0;
  // Starts a permit run at once (the Start / stop shortcut).
  virtual void start() = 0;
  // Run after an error escaped a Tk callback: stops the run and says so.
  virtual void health_ui_error() = 0;

  // --- Run control: shortcuts, modes and settings ---
  // Records one shortcut into field `index`: 0-2 the action shortcuts, 3 the relisting loop, 4
  // chat.
  virtual void record_hotkey(int index) = 0;
  virtual void apply_hotkeys() = 0;
  virtual void save_pickup() = 0;
  virtual void save_chat() = 0;
  virtual void save_break_settings() = 0;
  // Writes the preferences, the pacing and the relisting settings (the debounced save's end).
  virtual void save_settings() = 0;
  virtual void start_pickup() = 0;
  virtual void start_chat() = 0;

  // --- Updates ---
  // One pass of the update pump; it arms its own next pass (VarnApp::pending_update_timer).
  virtual void poll_updates() = 0;
  virtual void check_for_updates() = 0;
  virtual void install_update() = 0;
  virtual void restart() = 0;

  // --- Health monitor ---
  // Puts the monitor's error hooks in front of the root's callback-error handler.
  virtual void install_health_hooks() = 0;
  // Starts the watchdog.
  virtual void start_health() = 0;
  // Ends the watchdog (the window's close).
  virtual void close_health() = 0;
};

// Notes every call as one line ("arm capture", "arm reopen 0", "record_hotkey 4") and does
// nothing else.
class RecordingOperations final : public WindowOperations {
 public:
  void arm(std::string_view action, std::optional<int> countdown_seconds) override;
  void start() override { note("start"); }
  void health_ui_error() override { note("health_ui_error"); }
  void record_hotkey(int index) override;
  void apply_hotkeys() override { note("apply_hotkeys"); }
  void save_pickup() override { note("save_pickup"); }
  void save_chat() override { note("save_chat"); }
  void save_break_settings() override { note("save_break_settings"); }
  void save_settings() override { note("save_settings"); }
  void start_pickup() override { note("start_pickup"); }
  void start_chat() override { note("start_chat"); }
  void poll_updates() override { note("poll_updates"); }
  void check_for_updates() override { note("check_for_updates"); }
  void install_update() override { note("install_update"); }
  void restart() override { note("restart"); }
  void install_health_hooks() override { note("install_health_hooks"); }
  void start_health() override { note("start_health"); }
  void close_health() override { note("close_health"); }

  // Every call so far, oldest first.
  std::vector<std::string> calls;
  // How many of `calls` are `call`.
  std::size_t count(std::string_view call) const;

 private:
  void note(std::string call) { calls.push_back(std::move(call)); }
};

class VarnApp;

// The program's operations: arming, the Start shortcut's start and the application-error hook run
// the setup flows; the shortcut, pickup, chat, pacing and settings saves and the pickup and chat
// starts run run control's settings operations (settings_operations.h); the health hooks, start and
// close run the window's health monitor; the update operations run the window's update jobs.
class ProgramOperations final : public WindowOperations {
 public:
  explicit ProgramOperations(VarnApp& app) : app_(app) {}
  void arm(std::string_view action, std::optional<int> countdown_seconds) override;
  void start() override;
  void health_ui_error() override;
  void record_hotkey(int index) override;
  void apply_hotkeys() override;
  void save_pickup() override;
  void save_chat() override;
  void save_break_settings() override;
  void save_settings() override;
  void start_pickup() override;
  void start_chat() override;
  void poll_updates() override;
  void check_for_updates() override;
  void install_update() override;
  void restart() override;
  // The monitor's hooks in front of the terminate handler, the program threads' handler and the
  // interpreter's callback-error chain, where the setup flows' application-error hook runs
  // between the monitor's record and the handler behind it.
  void install_health_hooks() override;
  void start_health() override;
  void close_health() override;

 private:
  VarnApp& app_;
};

}  // namespace varn::ui
