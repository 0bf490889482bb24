// The diagnostic run event: the flat record of one moment of a run that the diagnostics service
// receives. It always holds the same 31 keys in the same order, then "reopen_ms", "retry_timing"
// and "opening" when they are not empty. It carries no store name, no file path and no free text:
// a reason travels only as its short code.
//
//   RunEventFacts facts;      // what the window and the desktop said, gathered by RunControl
//   facts.event = "stop";
//   facts.code = diagnostic_code("Stopped by user.");   // "user_stop"; and the other facts
//   Json event = run_event(facts, session);
//
// Also the run-state sample from which the poll loop chooses "transition" or "heartbeat".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "core/json.h"
#include "session/click_session.h"
#include "settings/dialog_captures.h"
#include "ui/runctl/ports.h"

namespace varn::ui {

// Every event's "os": the program's platform, whatever machine builds it.
inline constexpr const char* kEventOs = "win32";
// The key of the run-time version: the C++ run-time library of the compiler that built us.
inline constexpr const char* kRuntimeVersionKey = "cxx_runtime";
// The largest window side an event reports.
inline constexpr int kMaxGameSide = 100000;

// "major.minor.patch" of the compiler (and so of its C++ run-time library) that built the program.
std::string_view runtime_version();

// [width, height] of a window's rectangle, or [] unless both sides are 1 to 100000.
Json live_game_size(const WindowRect& rect);

// [width, height] of the rectangle as it is, without a range test.
Json rect_size(const WindowRect& rect);

struct RunEventFacts {
  std::string id;  // 32 lower-case hexadecimal digits
  std::string event;
  std::int64_t client_time = 0;  // Unix time, whole seconds
  std::string code;              // the reason's code
  std::string action;            // as given; the event says "chat" in chat-repeat mode
  ScreenSize screen;
  Json game = Json::array();           // live_game_size, or [] without a readable target
  Json captured_game = Json::array();  // rect_size of the target's rectangle, [] without target
  bool focused = false;
  double tk_scaling = 0;  // as the root reports it; the event rounds it to 3 decimals
  CaptureIndicators indicators;
  bool capture_layout_valid = false;
  bool auto_name = false;
  bool auto_retry = false;
  bool until_success = false;
  bool confirm_enter = false;
  const Json* opening = nullptr;  // one store-name timing report, or none
};

// The event: the 31 keys in order, then the optional ones.
Json run_event(const RunEventFacts& facts, const ClickSession& session);

// The run state the poll loop samples every 15 s of active running.
struct RunSample {
  std::string name_stage = "none";  // the store-name handler's stage
  bool name_done = false;
  int popup_retries = 0;  // the failure-popup handler's count
  bool popup_cooldown = false;
  std::string loop_stage = "none";  // the relisting worker's stage
  friend bool operator==(const RunSample&, const RunSample&) = default;
};

RunSample run_sample(const ClickSession& session);

}  // namespace varn::ui
