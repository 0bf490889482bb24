// The relisting side of the simulated game, layered over the session's SimGame: the inventory with
// its Etc and Cash tabs and a 20 × 20 item, the TO SELL dialog that the item's double-click opens
// (field focus, Ctrl+A, typed digits drawn back so the readback can be checked, OK), the player's
// store in its setup and open looks with Open Store and an optional opening confirmation, and a
// sell-out after a scripted time that closes the store. SimGame keeps the permit, the store-name
// dialog and the failure popup; this layer takes over the window's painting (drawing SimGame's
// dialogs from its public state) and listens to the same input after SimGame has seen it.
//
//   sim::World world;  FakeClock clock;
//   SimGame game(world, clock);
//   RelistGame store(game, world, clock);
//   Desktop desktop(world.loader(), hooks);
//   Json config = store.capture_settings(desktop, "5", "250", /*confirm=*/true);
//   store.show_setup_store();              // or let a confirmed store name open it
//   ... RelistLoop loop(session, config); loop.begin(); step the run; store.update() first ...
//
// Everything is painted with the reference renderer and the TO SELL painter, so the worker goes
// through the real recognisers, and every input reaches the game through a real Desktop.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "platform/sim/world.h"
#include "support/automations/sale_dialog_painter.h"
#include "support/fake_clock.h"
#include "support/session/sim_game.h"
#include "support/session/timed_events.h"

namespace varn::testing {

class RelistGame {
 public:
  enum class Tab { kEtc, kCash };
  enum class Store {
    kNone,        // no store window
    kSetup,       // set up, not yet open: Open Store enabled
    kConfirming,  // Open Store pressed; the opening confirmation shows
    kOpen,        // open: Open Store greyed out
  };
  enum class Field { kNone, kQuantity, kPrice };

  RelistGame(SimGame& game, sim::World& world, FakeClock& clock);
  ~RelistGame();
  RelistGame(const RelistGame&) = delete;
  RelistGame& operator=(const RelistGame&) = delete;

  // --- The script (seconds) ---
  double tab_latency = 0.02;      // tab click to the tab showing
  double sale_latency = 0.08;     // the item's double-click to TO SELL
  double listing_latency = 0.06;  // OK to TO SELL closing
  double confirm_latency = 0.08;  // Open Store to the confirmation (or to the open store)
  double open_latency = 0.1;      // confirmation OK (or Open Store without one) to the open look
  std::deque<double> sell_outs;   // per opening: seconds until it sells out; never once empty
  bool confirm_message = true;    // Open Store shows the opening confirmation
  int item_stock = 10;            // listings the item stack allows; the slot is empty at 0
  // Faults a test may script.
  bool opens_on_first_click = false;      // TO SELL already after the item's first click
  bool sale_opens = true;                 // false: the double-click opens nothing
  bool select_all_works = true;           // false: Ctrl+A selects nothing, typing appends
  bool store_opens = true;                // false: the store never takes its open look
  bool unknown_after_listing = false;     // an unknown game dialog shows once TO SELL closes
  bool bundle_ticked = false;             // TO SELL opens with "Sell in a bundle" ticked
  std::optional<Tab> tab_after_sell_out;  // the inventory tab the sell-out leaves in front
  // Paints over the finished scene (window pixels), for looks no switch above gives; call
  // repaint() after changing it.
  std::function<void(ScreenFrame&)> overpaint;

  // --- Where things are (screen points) ---
  Point etc_tab() const;
  Point cash_tab() const;
  Point item() const;
  Point open_store() const;
  Point confirm_header() const;
  Point confirm_ok() const;
  Point close_store() const;
  Point sold_items() const;
  // The TO SELL dialog's panel origin, window pixels; tests may move it.
  Point sale_origin{330, 140};

  // The relisting settings as the player's setup captures them through `desktop`: every control
  // sampled in its captured state and the TO SELL reference taken with `quantity` and `price`
  // typed in. What the capture shows is put back afterwards.
  Json capture_settings(DesktopApi& desktop, const std::string& quantity, const std::string& price,
                        bool confirm);

  // Catches up with the clock: whatever was due by now appears or closes. Call before each tick.
  void update();

  // --- Direct changes a test makes ---
  void show_setup_store();
  void set_store(Store look);
  void set_tab(Tab tab);
  void show_unknown_dialog(bool shown);
  // Opens TO SELL at once with the given field texts (as the player's reference capture does).
  void open_sale(const std::string& quantity, const std::string& price);
  void close_sale();
  // Repaints after a test changed a public field that changes the look (sale_origin, stock).
  void repaint();

  // --- What the game shows and saw ---
  Tab tab() const { return tab_; }
  Store store() const { return store_; }
  bool sale_open() const { return sale_open_; }
  const std::string& quantity_text() const { return quantity_; }
  const std::string& price_text() const { return price_; }
  Field focus() const { return focus_; }
  bool unknown_dialog() const { return unknown_dialog_; }
  struct Listing {
    std::string quantity;
    std::string price;
  };
  std::vector<Listing> listings;  // confirmed with OK
  int item_clicks = 0;
  int sale_double_clicks = 0;
  int open_store_clicks = 0;
  int confirm_clicks = 0;
  int openings = 0;  // times the store took its open look
  int sell_outs_done = 0;

 private:
  struct Pending {
    double at;
    enum class What { kTab, kSale, kCloseSale, kConfirm, kOpen, kSellOut, kSetup } what;
    Tab tab = Tab::kCash;
  };

  void on_input(const sim::InputEvent& event);
  void on_click(Point window_point);
  void on_key(const win32::Keyboard& key);
  void schedule(double at, Pending::What what, Tab tab = Tab::kCash);
  bool pending(Pending::What what) const;
  void paint(sim::Surface& content) const;
  void paint_inventory(ScreenFrame& frame) const;
  void paint_store(ScreenFrame& frame) const;
  void paint_confirmation(ScreenFrame& frame) const;
  std::string& focused_text();

  SimGame& game_;
  sim::World& world_;
  FakeClock& clock_;
  sim::HookId hook_ = 0;
  Tab tab_ = Tab::kCash;
  Store store_ = Store::kNone;
  bool sale_open_ = false;
  bool unknown_dialog_ = false;
  std::string quantity_;
  std::string price_;
  Field focus_ = Field::kNone;
  bool selected_ = false;  // the focused field's text is selected (Ctrl+A)
  bool ctrl_down_ = false;
  std::optional<double> last_item_click_;
  std::size_t names_seen_ = 0;  // SimGame's confirmed names already answered with a store
  TimedEvents<Pending> pending_;
};

}  // namespace varn::testing
