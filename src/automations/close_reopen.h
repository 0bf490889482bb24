// The close-and-reopen worker: closes the player's own store once, confirms the game's close-store
// message, watches until the store window has left the screen, and then tells the click session to
// reopen the store with the captured permit at once.
//
//   auto worker = std::make_unique<CloseReopen>(desktop, target, StorePoints{button, sold},
//                                               stop.keys, monotonic_clock(), confirm_enter);
//   session.reopen = std::move(worker);   // the session calls tick() on every poll
//
// The worker sends at most one click on Close Store and at most one confirmation (one Enter or
// one click on the message's OK button), never repeating an input. Every step starts with the
// safety check (emergency-stop keys, game focus and window rectangle, permit not covered); the
// check also runs inside the message search and right before the confirmation input. Stages
// (CloseStage): kBegin (nothing sent yet), kConfirm (Close Store clicked; search the message and
// confirm it within 2.5 s), kClosed (confirmed; closure checks 5 ms apart until two in a row see
// nothing of the store, within 2.5 s). Failures are ValueError or OsError sentences that end the
// run; a failing step closes the worker's capture surface before the error leaves tick().
//
// Lives on the user-interface thread: the capture surface must be made, read and closed there.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/geometry.h"
#include "desktop/desktop_api.h"
#include "recognition/shop_dialog.h"
#include "session/workers.h"
#include "settings/target.h"

namespace varn {

// The player's own store window: its Close Store button and its Sold Items label, screen points.
struct StorePoints {
  Point button;
  Point sold;
};

class CloseReopen : public CloseReopenWorker {
 public:
  // Takes the patches of both store points at once; an error of DesktopApi::patch passes on and
  // no worker results. `stop_keys` are the emergency-stop shortcut's key codes.
  CloseReopen(DesktopApi& desktop, Target target, StorePoints owner, std::vector<int> stop_keys,
              Clock clock = monotonic_clock(), bool use_enter = false);

  // The safety check: ValueError "Close & reopen stopped by emergency shortcut.", "Close & reopen
  // stopped: game focus or window changed." or "Close & reopen stopped: permit is covered.";
  // errors of the desktop queries pass on unchanged.
  void safe();

  // patch_match of the remembered `sample` against a fresh patch of `point`.
  bool matches(Point point, const PatchSample& sample);

  // The close-store message, its points relative to the game window's top-left corner: first
  // looked for in a window-centred rectangle of at most 1000 × 500 pixels, then in the whole
  // window. ValueError when no unique message is seen.
  ShopDialogMatch find_confirmation();

  // Closes and forgets the capture surface; later calls do nothing.
  void release_capture() override;

  // The guard of the Enter confirmation: the safety check, the message still matching its sample,
  // the safety check again, and none of Ctrl, Alt and Shift held.
  bool confirmation_guard();

  // One closure check: whether any remembered store patch, or the confirmation's title patch,
  // still shows on one grab of their bounding box. Runs the safety check once and accounts its
  // times in closure_metrics.
  bool closing_ui_visible();

  // One step. True in the step in which two closure checks in a row have seen nothing of the
  // store; false while the work goes on.
  bool tick() override;

  // --- State (stage, next, reason, started_at, confirmed_at and closure_metrics are inherited) ---
  DesktopApi& d;
  const Target target;
  const StorePoints owner;
  const std::vector<int> stop_keys;
  const Clock clock;
  const bool use_enter;
  double deadline = 0;
  // (Close Store, its patch), then (Sold Items, its patch), taken at construction.
  std::vector<std::pair<Point, PatchSample>> open_samples;
  // The recognised close message's title and OK button, screen points, with the title's patch.
  std::optional<Point> confirm_header;
  Point confirm_ok{};
  std::optional<PatchSample> confirm_sample;
  int closed_hits = 0;
  // The persistent capture surface of the closure checks, made by the first one.
  std::unique_ptr<ClosureCapture> capture_reader;
  // Set when the surface could not be made (an OsError); later checks use one-shot captures.
  bool capture_disabled = false;

 private:
  bool tick_step();
  // The due step of each stage; `now` is the clock reading the step began with.
  bool step_begin();
  bool step_confirm(double now);
  bool step_closed(double now);
  // Enters `next_stage`, reading the clock afresh for each, in this order: `deadline` ends the
  // stage's 2.5 s budget, and `next` makes its first step due `first_step_after` seconds later.
  void enter_stage(CloseStage next_stage, double first_step_after);
};

// Its stop and refusal texts: the window shows them, and the diagnostic codes are read from them.
namespace close_reopen_text {
inline constexpr const char* kEmergencyStop = "Close & reopen stopped by emergency shortcut.";
inline constexpr const char* kFocusChanged =
    "Close & reopen stopped: game focus or window changed.";
inline constexpr const char* kPermitCovered = "Close & reopen stopped: permit is covered.";
inline constexpr const char* kOpenChanged =
    "Own-store controls changed. Nothing was closed; try again with your store visible.";
inline constexpr const char* kNotRecognized =
    "Close confirmation not recognized. Stopped without confirming; inspect the game.";
inline constexpr const char* kUnclear =
    "Close message sample is unclear. Stopped without confirming.";
inline constexpr const char* kConfirmChanged =
    "Close confirmation changed. Stopped without clicking OK.";
inline constexpr const char* kNotClosed = "Store did not visibly close. Stopped; inspect the game.";
inline constexpr const char* kTooLong =
    "Store close verification took too long. Stopped; inspect the game.";
}  // namespace close_reopen_text

}  // namespace varn
