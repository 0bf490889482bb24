// The store workers that a click session steps: the close-and-reopen worker and the relisting
// worker. The session knows them only through these bases; the store automations derive the real
// workers from them and attach them to the session after `start`.
//
//   session.start(target, 10, 120);
//   session.reopen = std::move(worker);   // a CloseReopenWorker, such as automations' CloseReopen
//   session.tick();   // steps the worker until its tick() answers true, then reopens the store
//
// The fields are the worker's state as the session and the window read it; the worker itself
// keeps them current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varn {

// The closure-detection figures of one close, milliseconds. The session reports them (one
// decimal) as "closure_capture_total", "closure_match_total", "closure_max_check" and, once seen,
// "first_closed_observation".
struct ClosureMetrics {
  double capture_total_ms = 0;  // grabbing the store's area, all closure checks together
  double match_total_ms = 0;    // comparing the grabs with the store's patches, all checks
  double max_check_ms = 0;      // the longest single check
  // From the confirmation to the first check that saw nothing of the store, one decimal.
  std::optional<double> first_closed_observation_ms;
  friend bool operator==(const ClosureMetrics&, const ClosureMetrics&) = default;
};

// The close worker's stages, in the order it goes through them.
enum class CloseStage {
  kBegin,    // Close Store not yet clicked
  kConfirm,  // clicked; waiting for the close-store confirmation
  kClosed,   // confirmation sent; waiting for the store window to go
};

// "begin", "confirm" or "closed": the text the status and the diagnostics show.
std::string_view stage_text(CloseStage stage);

// The relisting worker's stages: waiting for the session, then one cycle in this order ("sale"
// only when the item's first click did not open the TO SELL dialog, "confirm" only when the
// opening asks for a confirmation).
enum class RelistStage {
  kCapture,     // before begin(): the session is in charge
  kEtc,         // select the Etc inventory tab
  kItem,        // first click on the item
  kItemSecond,  // second click, unless the dialog opened already
  kSale,        // wait for the TO SELL dialog
  kQuantity,    // enter the quantity
  kPrice,       // enter the price
  kSaleOk,      // read both back and confirm the listing
  kListed,      // wait for the dialog to go and the store to show again
  kCash,        // select the Cash tab and click Open Store
  kConfirm,     // confirm the opening
  kOpened,      // verify the opened store
  kWatch,       // watch the store until it sold out and went
};

// The stage's name in lower case ("capture", "item_second", ...): the text the status line, the
// time-out sentence and the diagnostics show.
std::string_view stage_text(RelistStage stage);

// Closes the player's own store once and reports when it is gone.
class CloseReopenWorker {
 public:
  CloseReopenWorker() = default;
  CloseReopenWorker(const CloseReopenWorker&) = delete;
  CloseReopenWorker& operator=(const CloseReopenWorker&) = delete;
  virtual ~CloseReopenWorker() = default;

  // One step; true in the step in which the store was seen gone after the confirmed close, false
  // while still working. Failures are exceptions whose text becomes the stop reason; the worker
  // releases its capture before one leaves.
  virtual bool tick() = 0;

  // Closes and forgets the persistent closure capture, if one is open. Safe at any time.
  virtual void release_capture() = 0;

  CloseStage stage = CloseStage::kBegin;
  // Clock time before which the worker does nothing.
  double next = 0;
  // The worker's status sentence; the session shows it while the worker works.
  std::string reason = "Preparing one close and reopen.";
  // Clock time right after the Close Store click.
  std::optional<double> started_at;
  // Clock time right after the close confirmation was sent; set once tick() has answered true.
  std::optional<double> confirmed_at;
  // Closure-detection figures of this close.
  ClosureMetrics closure_metrics;
};

// Lists an item, opens the store, watches it sell out, and hands the run back to the session to
// reopen the store.
class RelistWorker {
 public:
  RelistWorker() = default;
  RelistWorker(const RelistWorker&) = delete;
  RelistWorker& operator=(const RelistWorker&) = delete;
  virtual ~RelistWorker() = default;

  // One step while the worker is in charge; true once the store is gone and must be reopened.
  virtual bool tick() = 0;

  // Takes over the run after the session verified the player's own store.
  virtual void begin() = 0;

  // kCapture until begin(); any other stage means the worker is in charge of the run.
  RelistStage stage = RelistStage::kCapture;
  // Store openings verified in this run; only grows. The status and the diagnostics read it.
  std::int64_t cycles = 0;
};

}  // namespace varn
