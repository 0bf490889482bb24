// Fakes of run control's ports: the window's variables, its root, the setup flows, the run gate,
// the pickup and chat starts, the diagnostics sink and the health monitor. Each records what run
// control asked of it and lets a test script answers and failures. None allocates on a call that
// only reads, so the idle pass can be measured with them.
//
//   FakeVariables variables;             // the texts the window starts with
//   variables.before_write = [](StatusText, std::string_view) { throw OsError("x"); };
//   FakeSetup setup;  setup.countdown = true;
//   FakeDiagnostics diagnostics;  ... diagnostics.events.back()["event"] ...
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "settings/dialog_captures.h"
#include "settings/target.h"
#include "ui/runctl/ports.h"

namespace varn::testing {

class FakeVariables final : public ui::RunVariables {
 public:
  // Construction's first values of the four texts, and the preference switches' defaults.
  std::array<std::string, 4> texts{"Stopped", "0 clicks sent", "Not running.",
                                   "Last stop: no recorded stop yet."};
  std::array<bool, 4> flags{false, false, false, true};
  std::array<int, 4> writes{};
  // Called before each write; may throw to fail it.
  std::function<void(ui::StatusText, std::string_view)> before_write;

  std::string_view text(ui::StatusText which) override { return texts[index(which)]; }
  void set_text(ui::StatusText which, std::string_view text) override {
    if (before_write) before_write(which, text);
    ++writes[index(which)];
    texts[index(which)] = text;
  }
  bool flag(ui::OptionSwitch which) override { return flags[static_cast<std::size_t>(which)]; }

  const std::string& hint() const { return texts[0]; }
  const std::string& metric() const { return texts[1]; }
  const std::string& progress() const { return texts[2]; }
  const std::string& last_stop() const { return texts[3]; }
  void set_flag(ui::OptionSwitch which, bool value) {
    flags[static_cast<std::size_t>(which)] = value;
  }

 private:
  static std::size_t index(ui::StatusText which) { return static_cast<std::size_t>(which); }
};

class FakeView final : public ui::RunView {
 public:
  bool exists = true;
  ui::ScreenSize screen{1920, 1080};
  double tk_scaling = 1.3333333333;
  std::string clipboard;
  int clipboard_writes = 0;
  // Called by scaling(); may throw (a Tk query after the root went).
  std::function<void()> on_query;

  bool root_exists() override { return exists; }
  ui::ScreenSize screen_size() override { return screen; }
  double scaling() override {
    if (on_query) on_query();
    return tk_scaling;
  }
  void set_clipboard(std::string_view text) override {
    clipboard = text;
    ++clipboard_writes;
  }
};

class FakeSetup final : public ui::SetupServices {
 public:
  struct Arm {
    std::string action;
    int countdown_seconds = 0;
    friend bool operator==(const Arm&, const Arm&) = default;
  };

  std::optional<Target> captured;
  CaptureIndicators indicators;
  bool window_valid = true;
  bool countdown = false;
  int capture_checks = 0;
  int countdown_cancels = 0;
  int starts = 0;
  std::vector<Arm> arms;
  // Called by check_capture_window and start; may throw.
  std::function<void()> on_capture_check;
  std::function<void()> on_start;

  void check_capture_window() override {
    ++capture_checks;
    if (on_capture_check) on_capture_check();
  }
  bool countdown_armed() override { return countdown; }
  void cancel_countdown() override {
    ++countdown_cancels;
    countdown = false;
  }
  const std::optional<Target>& target() override { return captured; }
  CaptureIndicators capture_indicators() override { return indicators; }
  bool capture_window_valid() override { return window_valid; }
  void start() override {
    ++starts;
    if (on_start) on_start();
  }
  void arm(ui::SetupAction action, int countdown_seconds) override {
    arms.push_back({std::string(ui::setup_action_text(action)), countdown_seconds});
  }
};

class FakeGate final : public ui::RunGate {
 public:
  std::string reason;            // empty: runs may start
  std::function<void()> on_ask;  // may throw
  int asked = 0;
  std::string_view run_block_reason() override {
    ++asked;
    if (on_ask) on_ask();
    return reason;
  }
};

class FakeModes final : public ui::ModeStarts {
 public:
  int pickup_starts = 0;
  int chat_starts = 0;
  std::function<void()> on_pickup;
  std::function<void()> on_chat;
  void start_pickup() override {
    ++pickup_starts;
    if (on_pickup) on_pickup();
  }
  void start_chat() override {
    ++chat_starts;
    if (on_chat) on_chat();
  }
};

class FakeDiagnostics final : public ui::DiagnosticsSink {
 public:
  std::vector<Json> events;
  bool accept = true;
  bool submit_for(const Json& event) noexcept override {
    if (!accept) return false;
    events.push_back(event);
    return true;
  }
  // The "event" names in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Json& e : events) out.push_back(e.at("event").get<std::string>());
    return out;
  }
};

class FakeHealth final : public ui::HealthPort {
 public:
  std::vector<std::pair<Json, std::string>> bound;
  bool fail = false;
  void bind(const Json& event, std::string_view installation_id) override {
    if (fail) throw OsError("The health monitor is closed.");
    bound.emplace_back(event, std::string(installation_id));
  }
};

// A stand-in for the health layer's reason codes: two fragments of its table are enough here.
inline std::string fake_code(std::string_view reason) {
  if (reason.empty()) return "none";
  std::string lower(reason);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.find("stopped by user") != std::string::npos) return "user_stop";
  if (lower.find("update required") != std::string::npos) return "update_required";
  return "other";
}

}  // namespace varn::testing
