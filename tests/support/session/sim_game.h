// The simulated game: one MapleStory window on a sim::World, on the fake clock, that shows the
// store permit in the Cash inventory and reacts to the program's real input the way the game does.
// A double-click on the permit gets the next scripted answer (nothing, the failure popup, or the
// store-name dialog, after a latency); the name dialog takes typed text and is confirmed with OK
// or Enter, after which the player's own store opens (or the popup shows); OK or Enter closes the
// popup. A click on the open store's Close Store button shows the close-store confirmation (after a
// latency); its OK or Enter closes the confirmation at once and the store window a moment later,
// after which the permit answers again. Everything is painted with the reference renderer, so the
// real recognisers see it, and the program reaches it only through a real Desktop on the world's
// bindings.
//
//   sim::World world;
//   FakeClock clock;
//   SimGame game(world, clock);                       // in front, cursor parked
//   Desktop desktop(world.loader(), hooks);
//   game.permit_answers = {PermitAnswer::kFailurePopup, PermitAnswer::kNameDialog};
//   DialogCalibration name = game.calibrate(ShopDialog::kName, desktop);
//   ... session.start(game.target(), 10, 60); arm handlers; ...
//   RunHarness run(session, clock);
//   run.before_tick = [&] { game.update(); };
//   run.run_for(10);
//   EXPECT_EQ(game.submitted, std::vector<std::string>{"Varn"});
//
//   game.show_store();                                // a close-and-reopen run starts here
//   ... attach a CloseReopen to the session, run ...
//   EXPECT_EQ(game.close_store_clicks, 1);  EXPECT_FALSE(game.store_open());
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "desktop/desktop_api.h"
#include "platform/sim/world.h"
#include "reference/reference_renderer.h"
#include "settings/target.h"
#include "settings/window_moves.h"
#include "support/fake_clock.h"
#include "support/session/timed_events.h"

namespace varn::testing {

// What the game does with one double-click on the permit.
enum class PermitAnswer {
  kNothing,       // the click is lost (the market place was taken, lag, ...)
  kFailurePopup,  // "YOU CAN'T OPEN HERE."
  kNameDialog,    // the store-setup dialog asking for the store's name
};

// What the game does once a store name was confirmed.
enum class NameAnswer {
  kStoreOpens,    // the player's own store window opens
  kFailurePopup,  // the place was taken meanwhile: the failure popup instead
};

class SimGame {
 public:
  static constexpr std::uint32_t kPid = 4242;
  static constexpr win32::RECT kRect{100, 50, 900, 650};  // 800 x 600

  // Creates the game window in front of everything, parks the cursor away from it and hooks the
  // world's input.
  SimGame(sim::World& world, FakeClock& clock);
  ~SimGame();
  SimGame(const SimGame&) = delete;
  SimGame& operator=(const SimGame&) = delete;

  // --- The script ---
  std::deque<PermitAnswer> permit_answers;  // one per double-click; nothing once it runs out
  std::deque<NameAnswer> name_answers;      // one per confirmed name; the store once it runs out
  double dialog_latency = 0.12;             // double-click to the dialog or popup, seconds
  double store_latency = 0.3;               // confirmed name to the store or popup
  double popup_close_latency = 0.05;        // OK or Enter to the popup's closing
  double double_click_time = 0.5;           // the longest gap between the clicks of a double-click
  double close_dialog_latency = 0.05;       // Close Store click to the close-store confirmation
  double store_close_latency = 0.012;       // its OK or Enter to the store window's leaving

  // --- Where things are (screen points) ---
  win32::HWND window() const { return window_; }
  WindowIdentity identity() const { return {window_.value, kPid}; }
  WindowRect rect() const { return {kRect.left, kRect.top, kRect.right, kRect.bottom}; }
  Point permit() const;
  Target target() const { return Target(identity(), permit(), rect()); }
  // Where the game puts a dialog: the name dialog and the popup at one place, the close-store
  // confirmation centred in the window.
  reference::ShopDialogLayout layout(reference::ShopDialog kind) const;
  // The own store window's parts (Close Store, Sold Items), screen pixels.
  reference::OwnerStoreLayout store_layout() const;

  // The dialog's calibration (the name dialog or the popup) as the player's capture takes it: the
  // dialog is shown, its header patch sampled through `desktop`, its OK (and name field) read, and
  // the dialog hidden again.
  DialogCalibration calibrate(reference::ShopDialog kind, DesktopApi& desktop);

  // Catches up with the clock: whatever was due by now appears or closes. Call before each tick.
  void update();

  // Opens the player's own store at once, as when the player opened it before the run.
  void show_store();

  // --- What the game shows and saw ---
  bool name_dialog_open() const { return name_open_; }
  bool popup_open() const { return popup_open_; }
  bool store_open() const { return store_open_; }
  bool close_confirmation_open() const { return close_open_; }
  std::string field_text;              // the name field's text while the dialog is open
  std::vector<std::string> submitted;  // names confirmed with OK or Enter
  std::vector<double> permit_clicks;   // times of the left-button presses on the permit
  int double_clicks = 0;
  int popups_shown = 0;
  int popups_dismissed = 0;  // OK clicks and Enter presses on an open popup
  int stray_clicks = 0;      // clicks that hit nothing the game reacts to
  // Clicks on the open store's Close Store button, also those the game ignores because a close is
  // already under way.
  int close_store_clicks = 0;
  int close_confirmations = 0;  // OK clicks and Enter presses on the open confirmation
  // The latest close: the Close Store click that started it, its confirmation, and the moment the
  // store window left (the scripted time, which update() reached at or after it).
  std::optional<double> close_clicked_at;
  std::optional<double> close_confirmed_at;
  std::optional<double> store_closed_at;

  struct Key {
    double at = 0;
    int scan = 0;  // the scan code, or the UTF-16 unit of a Unicode event
    bool up = false;
    bool unicode = false;
    bool extended = false;
  };
  std::vector<Key> keys;  // every keyboard event, in order
  // Key-down scan codes (non-Unicode) with their times, milliseconds after `start`, rounded.
  std::vector<std::string> key_timeline(double start, bool with_ups = true) const;

 private:
  struct Pending {
    double at;
    enum class What { kNameDialog, kPopup, kStore, kClosePopup, kCloseDialog, kStoreGone } what;
  };

  void on_input(const sim::InputEvent& event);
  void on_click(Point at);
  void on_key(const win32::Keyboard& key);
  void confirm_name();
  void confirm_close();
  void schedule(double at, Pending::What what);
  void paint(sim::Surface& content) const;

  sim::World& world_;
  FakeClock& clock_;
  win32::HWND window_{};
  sim::HookId hook_ = 0;
  bool name_open_ = false;
  bool popup_open_ = false;
  bool store_open_ = false;
  bool popup_closing_ = false;
  bool close_open_ = false;  // the close-store confirmation shows
  bool closing_ = false;     // from the Close Store click until the store window has left
  std::optional<double> last_permit_click_;  // the first click of a possible double-click
  TimedEvents<Pending> pending_;
};

}  // namespace varn::testing
