// The one polled state machine behind every run: the permit double-click run (with or without the
// store-name and failure-popup handlers), the one-pair test, close-and-reopen, the relisting loop,
// pickup and chat repeat. The window makes one ClickSession for the life of the process, begins a
// run with `start`, attaches the run's handlers and workers, steps the run from its poll loop and
// ends it with `stop`; between and after runs it reads the fields for the status line and the run
// records.
//
//   ClickSession session(desktop);
//   session.on_stop = [&](const std::string& reason) {
//     journal.record("stop", {{"reason", reason}});
//   };
//   session.start(target, 10, 120);                 // throws ValueError with the refusal
//   session.auto_name = std::make_unique<AutoName>(desktop, target, cal, "My Store", stop_keys);
//   while (!stop_clicked()) {                        // the window's poll loop
//     session.tick();                                // one step of the run
//     wait_ms(session.poll_delay_ms());              // 1-15 ms
//   }
//   session.stop();                                  // "Stopped by user."
//
// Everything runs on the caller's (user-interface) thread; nothing here sleeps or starts a thread.
// Every time is a reading of `clock` in seconds; every wait is a clock time compared later. The
// random choices go through `pick_rate` and `pick_break` so tests can script them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/bounded_queue.h"
#include "session/dialog_observation.h"
#include "session/ordered_marks.h"
#include "session/workers.h"
#include "settings/break_config.h"
#include "settings/target.h"

namespace varn {

// The refusal of every run step that needs the captured permit while none is captured; the
// relisting worker refuses with the same sentence.
inline constexpr const char* kNoTargetMessage = "Capture the shop permit position first.";

// The rate in force for the pair that is starting.
enum class SpeedPhase {
  kRestock,  // the first 2 s after a reopen: 20 attempts per second
  kSlow,     // a break with slow attempts: the break's slow rate
  kNormal,   // the base rate, or a random draw when speed variation is on
};

// "restock", "slow" or "normal".
std::string_view speed_phase_text(SpeedPhase phase);

class ClickSession {
 public:
  static constexpr std::size_t kPairTimesCapacity = 256;
  static constexpr const char* kDefaultStopReason = "Stopped by user.";
  static constexpr const char* kClickingReason = "Clicking. Stop when shop setup opens.";
  static constexpr const char* kSendingReason =
      "Sending double-clicks. Stop when shop setup opens.";
  static constexpr const char* kModifierWaitReason =
      "Waiting: release Ctrl, Alt and Shift to begin clicking.";
  static constexpr const char* kTestFinishedReason =
      "Test finished: the operating system accepted the double-click. Check the game for its "
      "result.";
  static constexpr const char* kPickupReason =
      "Pickup running: Z held 30ms per press. Toggle pickup or emergency stop to stop.";
  static constexpr const char* kChatReason =
      "Chat repeat running. Toggle chat or emergency stop to stop.";
  static constexpr const char* kNameSubmittedReason =
      "Name submitted. Waiting for the store or the known failure message.";
  static constexpr const char* kStoreVerifiedReason =
      "Own-store window detected after submitting the name.";

  // Sends no input and reads no screen.
  explicit ClickSession(DesktopApi& desktop, Clock clock = monotonic_clock());
  ClickSession(const ClickSession&) = delete;
  ClickSession& operator=(const ClickSession&) = delete;

  // Begins a run. `rate` and `seconds` are numbers or numeric text (checked by `limits`);
  // `break_config` none means breaks off, a given record is copied and validated. Throws
  // ValueError with the first refusal: the rate, the time limit, the break settings, the break
  // speed against the normal minimum speed, a missing target, then the target checks. A start on
  // an active session re-initialises the run without calling on_stop.
  void start(const std::optional<Target>& target, const Json& rate, const Json& seconds,
             std::optional<std::int64_t> click_limit = std::nullopt,
             const std::optional<BreakConfig>& break_config = std::nullopt);

  // The captured game window is in front, unmoved, and owns the permit point; otherwise a
  // ValueError "Focus the captured game window.", "Game window moved/resized. Capture again." or
  // "Permit position is covered or outside the game.", checked in that order.
  void check_target();

  // A pickup run: start() with `rate` presses per second and the 120 s limit (which the run then
  // ignores), pressing Z for 30 ms per press. The errors of start().
  void start_pickup(const std::optional<Target>& target, const Json& rate);

  // A chat-repeat run: Enter once, then Up, Enter and Down, Enter, one message every `interval`
  // seconds. The interval is checked first (ValueError "Use numeric seconds between messages." or
  // "Use 1–300 seconds between chat messages."), so a refused interval changes nothing; then the
  // errors of start().
  void start_chat(const std::optional<Target>& target, const Json& interval);

  // One chat-repeat step at `now` (the clock reading of the session step): stops the run when the
  // player presses Enter, Up or Down, otherwise sends the next key once it is due.
  void tick_chat(double now);

  // One pickup step at `now` (the clock reading of the session step): releases Z once its 30 ms
  // are up, otherwise presses it once the next press is due.
  void tick_pickup(double now);

  // The guard of every key the pickup and chat modes send: check_target (its ValueError passes
  // on), then true only while the stop keys are not all held and no modifier is down.
  bool pickup_guard();

  // Releases the pickup key if this program holds it. A failed release leaves pickup_down true and
  // passes the error on.
  void release_pickup();

  // Ends the run with `reason`. Callable in any state, any number of times; calls on_stop (with
  // `reason`, after all releases) only when it ends an active run. Never fails because of the
  // close worker's capture, the pickup key or on_stop.
  void stop(std::string reason = kDefaultStopReason);

  // Settles the rate for the pair that is starting.
  void choose_speed();

  // Sends one click of a pair (the first while `second` is false, else the second) and schedules
  // what follows; stops the run once `click_limit` clicks were sent.
  void permit_click();

  // The reopen phase's marks as milliseconds after the confirmed close ("close_ok"), one decimal,
  // in the order the marks were first stored; empty unless "close_ok" holds a time.
  Marks restock_timings() const;

  // restock_timings, then "close_click_to_ok" and the close worker's closure metrics (one
  // decimal); a worker still attached with its close confirmed adds its live figures.
  Marks reopen_timings() const;

  // Starts a pair unless the target check fails (ValueError), the stop keys are held (the run
  // stops) or a modifier is down (waits).
  void begin_permit_pair();

  // Completed pairs per second over the last 2 seconds; none while the run is younger than 0.5 s.
  std::optional<double> sent_pair_rate();

  // How long the poll loop waits before the next tick, 1-15 ms: 15 while no run is active, up to
  // 15 until the next chat key, else at most 5 until the next due action.
  int poll_delay_ms() const;

  // One capture around both dialog handlers' header points, cut into their two patch samples, or
  // null when it cannot or should not be taken (a handler is missing, busy or not due, the desktop
  // captures no regions, or the box would exceed 512 x 512 pixels or 131072 pixels in area). The
  // result lives in the session and stays valid until the next call. Errors of the capture pass
  // on.
  const DialogObservation* dialog_observation();

  // One step of the active run; does nothing while inactive. Every error of the step stops the run
  // with its text as the reason; only an error of that stop() itself leaves tick().
  void tick();

  // Times are readings of `clock` and durations are seconds (suffix _s); the reports' figures
  // beside them are milliseconds (suffix _ms).

  // --- Collaborators and the run as a whole ---
  DesktopApi& desktop;
  Clock clock;
  std::optional<Target> target;
  bool active = false;
  std::string reason = "Ready.";
  // Work done in the run: permit clicks, pickup presses or chat messages.
  std::int64_t count = 0;
  double started_s = 0;
  double until_s = 0;
  // When true the time limit is not applied.
  bool until_success = false;
  std::optional<std::int64_t> click_limit;
  // The emergency-stop chord; the window replaces it whenever the shortcut changes.
  std::vector<int> stop_keys;
  // Called by stop() at the end of an active run, with the stop reason.
  std::function<void(const std::string&)> on_stop;

  // --- Pacing ---
  double base_rate = 0;
  double current_rate = 0;
  double speed_next_s = 0;
  std::optional<SpeedPhase> speed_phase;
  double period_s = 0;
  double pair_gap_s = 0;
  double next_s = 0;
  bool second = false;
  double burst_s = 0;
  // Send times of completed pairs' second clicks, oldest first.
  BoundedQueue<double, kPairTimesCapacity> pair_times;
  // (low, high) -> a uniformly drawn real; redraws the varied speed.
  std::function<double(double, double)> pick_rate;

  // --- Breaks ---
  BreakConfig break_config;
  double break_until_s = 0;
  std::int64_t next_break = 0;
  // (low, high) -> a uniformly drawn integer, both included; break spacings and lengths.
  std::function<std::int64_t(std::int64_t, std::int64_t)> pick_break;

  // --- Dialog handlers and the name-result watch ---
  std::unique_ptr<AutoName> auto_name;
  std::unique_ptr<AutoRetry> auto_retry;
  double name_result_deadline_s = 0;
  double name_result_next_s = 0;
  int owner_hits = 0;
  std::optional<double> last_retry_resume_ms;
  std::optional<double> retry_resumed_at_s;

  // --- Modes ---
  bool pickup_mode = false;
  bool pickup_down = false;
  double pickup_release_at_s = 0;
  bool chat_mode = false;
  int chat_step = 0;
  bool chat_in_message = false;
  double chat_interval_s = 10.0;

  // --- Store workers and the reopen phase ---
  std::unique_ptr<CloseReopenWorker> reopen;
  std::unique_ptr<RelistWorker> loop;
  bool restock_mode = false;
  double restock_fast_until_s = 0;
  bool first_reopen_pair = false;
  // Reopen-phase events; a value may be none (a close worker that never recorded its time).
  OrderedMarks<std::optional<double>> restock_events;
  std::optional<double> restock_close_to_ok_ms;
  // The close worker's closure figures from the close that began the reopen phase.
  std::optional<ClosureMetrics> restock_closure_ms;

 private:
  const Target& run_target() const;
  bool modifier_held();
  // The steps of tick() after the inactive check, in their order of priority.
  void step();
  // The watch for the player's own store after a submitted name.
  void name_result_watch();
  // The reopen phase after a worker closed the store or handed the run back: 2 s of fast pairs,
  // the first with a short gap.
  void enter_reopen_phase();
  // reason = head + number + tail, reusing the reason's storage.
  void set_reason(std::string_view head, std::int64_t number, std::string_view tail);
  // The status while the failure-popup handler deals with its popup, with its retry count.
  void show_retry_status();
  // Stops the run with "Time limit reached." when its limit applies and `now` is at or past it;
  // true when it stopped.
  bool stop_at_time_limit(double now);
  // Stops the run once a fresh clock reading is at or past the name-result watch's deadline; true
  // when it stopped.
  bool stop_when_watch_expired();
  Guard pickup_key_guard() {
    return [this] { return pickup_guard(); };
  }

  // The storage behind dialog_observation()'s result.
  DialogObservation observation_;
};

// Its stop and refusal texts: the window shows them, and the diagnostic codes are read from them.
namespace session_text {
inline constexpr const char* kNotFocused = "Focus the captured game window.";
inline constexpr const char* kWindowMoved = "Game window moved/resized. Capture again.";
inline constexpr const char* kPermitCovered = "Permit position is covered or outside the game.";
inline constexpr const char* kSlowTooFast = "Break speed must not exceed the normal minimum speed.";
inline constexpr const char* kTimeLimit = "Time limit reached.";
inline constexpr const char* kLateSecondClick =
    "Double-click timing was delayed. Stopped rather than sending a late single click.";
inline constexpr const char* kDetectOnly =
    "Shop setup dialog detected. Stopped; finish the store setup manually.";
inline constexpr const char* kNotConfirmed =
    "Store opening was not confirmed. Inspect the game before restarting.";
inline constexpr const char* kModifierDuringMessage =
    "Chat stopped: modifier pressed during a message.";
}  // namespace session_text

}  // namespace varn
