// The relisting worker: between two openings of the player's store it lists one item from the Etc
// inventory through the game's TO SELL dialog, opens the store, watches it until it has sold out
// and disappeared, and then hands the run back to the click session, which opens a new store with
// the permit and calls begin() once that store is verified.
//
//   session.start(target, rate, seconds);
//   session.auto_name = std::move(name);  session.auto_retry = std::move(retry);
//   session.loop = std::make_unique<RelistLoop>(session, loop_config);  // ValueError: refusal
//   session.tick();  // the session steps the worker while its stage is not kCapture
//
// One cycle runs through the RelistStage values (their texts here): "etc" -> "item" ->
// "item_second" -> ("sale" ->) "quantity" -> "price" -> "sale_ok" -> "listed" -> "cash" ->
// ("confirm" ->) "opened" -> "watch" -> "capture". Each tick() makes at most one step and never
// sleeps: a stage that waits answers false and is stepped again.
// Every step starts with the safety check, every test reads the screen afresh, and every
// unexpected sight ends the run with a ValueError sentence (or the desktop layer's OsError).
//
// Coordinates: capture points and `sale_points` are screen points; recognition results and
// `watch_samples` are frame points of the game window, whose top-left corner is the left and top
// of the target's rectangle. All times are readings of the session's clock, in seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automations/relist_readback.h"
#include "automations/sale_dialog.h"
#include "core/clock.h"
#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "desktop/screen_frame.h"
#include "recognition/owner_store.h"
#include "session/click_session.h"
#include "session/workers.h"
#include "settings/target.h"

namespace varn {

// One saved relisting control: the screen point the player captured and the colours taken there
// (400 for "item", the 20 × 20 pixels around the point row by row; 48 patch colours otherwise).
struct LoopCapture {
  Point point;
  std::vector<Rgb> sample;
};

class RelistLoop : public RelistWorker {
 public:
  // Pacing of the stage machine, seconds.
  static constexpr double kStepSpacing = 0.03;  // between two steps of one stage
  static constexpr double kStageDelay = 0.04;   // before the first step of a new stage
  static constexpr double kStageTimeout = 3;    // deadline of a stage
  static constexpr double kOpeningTimeout = 5;  // deadline of "confirm" and "opened"
  static constexpr double kSecondClickDelay = 0.02;
  static constexpr double kLatestSecondClick = 0.25;

  // Validates `config` as complete against the session target's rectangle (its ValueError passes
  // on), keeps a deep copy, takes the permit's patch sample and then insists that the Cash tab
  // looks as captured: "Select the captured Cash tab before starting the loop.". The session must
  // have its target (else "Capture the shop permit position first.").
  RelistLoop(ClickSession& session, const Json& config);

  // Answers true, or throws ValueError: the session's target check, "Relisting stopped by
  // user." (run not active, or the whole emergency chord held), "Owner-store area is covered by
  // another window.", "Release shortcut modifiers before relisting." (Ctrl, Alt or Shift down;
  // Ctrl allowed while the worker itself selects a field).
  bool safe();

  // The live colours of a capture: the 20 × 20 region around "item" (400), else its patch (48).
  std::vector<Rgb> pixels(std::string_view key);

  // Whether the control looks as saved: for "item" at least 396 of exactly 400 positions within
  // 12 per channel, for the others patch_match with the saved sample first.
  bool matches(std::string_view key);

  // safe(), then one left click on the control: "Relisting control is covered by another
  // window." when its point belongs to another window.
  void click(std::string_view key);

  // Enters `new_stage`: its first step `delay` seconds and its deadline `timeout` seconds from
  // now, no positive observation counted yet.
  void advance(RelistStage new_stage, double delay = kStageDelay, double timeout = kStageTimeout);

  // The player's own store in `frame` (frame points), provided the saved Open Store point still
  // lies where Open Store belongs in it: "Owner store moved. Recapture Open Store before using
  // the loop.". The recogniser's NoUniqueOwnerStore passes on.
  OwnerStoreMatch owner(const ScreenFrame& frame);

  // Starts a cycle at "etc" once the store is in its captured setup state: "Open Store is not in
  // the captured setup state. Inspect the store before looping.".
  void begin() override;

  // Whether Open Store shows greyed out: the frame pixel 7 rows below its saved point is an
  // unsaturated mid grey.
  bool disabled_open(const ScreenFrame& frame);

  // safe(), then the TO SELL dialog of a fresh window capture, in screen points.
  SalePoints sale();

  // The guard of the TO SELL input: safe, and the dialog is exactly where it was found. Value and
  // OS errors answer false.
  bool sale_guard();

  // The guard of the opening confirmation: safe, and its header looks as captured. Value and OS
  // errors answer false.
  bool open_guard();

  // One step; true exactly when "watch" has seen the store gone twice in a row (the stage is then
  // "capture" again), false otherwise. Sets the session's status text on every due step.
  bool tick() override;

  // --- State (`stage` is inherited) ---
  ClickSession& session;
  DesktopApi& desktop;
  const Target target;
  const Clock clock;
  // The validated deep copy of the relisting settings.
  const Json config;
  // Its captures, read once: capture key to the saved point and colours.
  const std::map<std::string, LoopCapture, std::less<>> captures;
  double next = 0;
  double deadline = 0;
  int hits = 0;
  // `cycles` (verified store openings) is the worker interface's, so the diagnostics read it there.
  // True only while the worker's own Ctrl+A chord is being sent.
  bool selecting = false;
  // The permit's look when the worker was made.
  const PatchSample permit_sample;
  std::optional<double> item_click_at;
  std::optional<SalePoints> sale_points;
  // Close Store, then Sold Items, from the frame that verified the opening; empty until then.
  std::vector<WatchSample> watch_samples;

 private:
  const LoopCapture& capture(std::string_view key) const;
  // The screen point of a frame point.
  Point screen_point(Point frame_point) const;
  // sale(), or none when no single TO SELL dialog is visible; every other error passes on.
  std::optional<SalePoints> visible_sale();
  // Whether owner() recognises the store in `frame`: false for NoUniqueOwnerStore, every other
  // error passes on.
  bool store_in_view(const ScreenFrame& frame);
  Guard sale_guard_fn() {
    return [this] { return sale_guard(); };
  }
  void set_status();

  bool step_etc();
  bool step_item();
  bool step_item_second();
  bool step_sale();
  bool step_field(bool price);
  bool step_sale_ok();
  bool step_listed();
  bool step_cash();
  bool step_confirm();
  bool step_opened();
  bool step_watch();
};

// Its stop and refusal texts: the window shows them, and the diagnostic codes are read from them.
namespace relist_text {
inline constexpr const char* kBadCaptures = "Invalid relisting captures.";
inline constexpr const char* kCashNotSelected =
    "Select the captured Cash tab before starting the loop.";
inline constexpr const char* kStoppedByUser = "Relisting stopped by user.";
inline constexpr const char* kOpenCovered = "Owner-store area is covered by another window.";
inline constexpr const char* kModifiersHeld = "Release shortcut modifiers before relisting.";
inline constexpr const char* kControlCovered = "Relisting control is covered by another window.";
inline constexpr const char* kStoreMoved =
    "Owner store moved. Recapture Open Store before using the loop.";
inline constexpr const char* kNotSetupState =
    "Open Store is not in the captured setup state. Inspect the store before looping.";
inline constexpr const char* kItemMissing =
    "Selected item is missing or changed. Loop stopped without listing another item.";
inline constexpr const char* kItemChanged = "Item changed before its double-click completed.";
inline constexpr const char* kLateClick =
    "Double-click timing was delayed. Relisting stopped before sending a late click.";
inline constexpr const char* kFieldChanged =
    "TO SELL dialog changed before entering the saved quantity or price.";
inline constexpr const char* kSaleChanged =
    "TO SELL changed. Loop stopped without confirming the listing.";
inline constexpr const char* kMovedBeforeConfirm = "TO SELL dialog changed before confirmation.";
inline constexpr const char* kReadback =
    "Quantity or price readback does not match the captured reference. Loop stopped before "
    "confirming.";
inline constexpr const char* kUnknownAfterListing = "Unknown dialog after listing. Loop stopped.";
inline constexpr const char* kOpenChanged = "Open Store button changed before opening.";
inline constexpr const char* kUnknownWhileWatching =
    "Unknown dialog while watching the shop. Loop stopped without clicking.";
inline constexpr const char* kControlsRemain =
    "Owner-store controls remain visible but are not uniquely recognized. Loop stopped.";
inline constexpr const char* kGoneUnverified =
    "Shop disappeared but Cash inventory or the permit is not verified. Loop stopped.";
}  // namespace relist_text

}  // namespace varn
