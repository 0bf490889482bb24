// The store-name dialog handler of a run. It recognises the store-setup dialog by the patch at its
// calibrated header point, confirms the sighting with a second look, then clicks the name field,
// types the saved store name and clicks OK (or types and presses Enter), re-checking the dialog
// and the emergency-stop keys before every input. It keeps time marks of each attempt and files
// them as timing records. The session steps it; it has no thread or timer of its own.
//
//   AutoName name(desktop, target, calibration, "My Store", stop_keys, clock);
//   session.auto_name = std::make_unique<AutoName>(std::move(name));   // after session.start
//   // each session step: name.tick(&observation) or name.tick()
//   //   true while the dialog is being handled; done once the name is confirmed
//
// Every failure is an exception with the player's sentence; the handler catches nothing, and the
// marks of the open attempt stay readable after one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json.h"
#include "desktop/desktop_api.h"
#include "session/bounded_queue.h"
#include "session/dialog_observation.h"
#include "session/ordered_marks.h"
#include "settings/target.h"
#include "settings/window_moves.h"

namespace varn {

// Where the handler is in completing the dialog.
enum class NameStage {
  kWatch,  // looking for the dialog
  kField,  // confirmed: the field click (or, with Enter, typing and Enter) comes next
  kType,   // field clicked: typing comes next
  kOk,     // typed: the OK click comes next
};

// "watch", "field", "type" or "ok".
std::string_view stage_text(NameStage stage);

class AutoName {
 public:
  static constexpr std::size_t kReportCapacity = 8;
  static constexpr const char* kDialogChanged =
      "Store dialog changed. Stopped without confirming; inspect the game.";

  // Throws the ValueError of name_text when `name` is not an acceptable store name. The caller
  // makes sure `calibration` holds `header` and `sample`, and `field` and `ok` when the handler
  // will click (submit on, use_enter off).
  AutoName(DesktopApi& desktop, Target target, DialogCalibration calibration, std::string_view name,
           std::vector<int> stop_keys, Clock clock = monotonic_clock(), bool submit = true,
           bool use_enter = false);

  // Whether the dialog is up: the game window is in front, has not moved or resized, and the
  // header patch (from `observation` when given, else a fresh capture) matches the saved sample.
  bool visible(const DialogObservation* observation = nullptr);

  // Files the current attempt's record (when it has marks) and goes back to watching.
  void reset();

  // The current attempt's record: "attempt", then every mark in milliseconds after
  // "first_seen" (3 decimals); an empty object while there are no marks.
  Json timing() const;

  // Types the store name into the game, marking "typing_started" and "typing_done".
  void type_name();

  // Marks the dialog completed and files the attempt's record.
  void confirmed();

  // The input guard: the stop keys are not all held and the dialog is visible on a fresh capture.
  bool guard();

  // One step; true while the dialog is being handled.
  bool tick(const DialogObservation* observation = nullptr);

  DesktopApi& d;
  Target target;
  DialogCalibration cal;
  std::string name;
  std::vector<int> stop_keys;
  Clock clock;
  NameStage stage = NameStage::kWatch;
  double next = 0;
  int hits = 0;
  bool done = false;
  bool submit = true;
  bool use_enter = false;
  // Seconds between checks while watching; a close-and-reopen run sets 0.01.
  double poll_interval = 0.02;
  // Time marks of the current attempt in the order first set; the session adds "store_seen" and
  // "store_verified".
  Marks marks;
  // Dialog sightings since construction; reset() keeps it.
  int attempt = 0;
  // Finished timing records, oldest first; the window drains them.
  BoundedQueue<Json, kReportCapacity> reports;

 private:
  const Point& point_of(const std::optional<Point>& point) const;
  void mark(std::string_view name_of_mark) { marks.set(name_of_mark, clock()); }
};

}  // namespace varn
