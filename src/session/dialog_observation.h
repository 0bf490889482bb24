// One screen capture's worth of dialog header samples, shared by both dialog handlers within one
// session step: the 48-colour patch sample at each handler's calibrated header point, cut from a
// single capture so both see the screen at the same instant.
//
//   DialogObservation seen;
//   seen.slot(name_header) = samples_from_capture;   // at most two header points
//   auto_name.tick(&seen);                            // looks up its own header point
//
// dialog_visible is the one dialog test both handlers make with it.
//
// The entries keep their storage when cleared, so an observation reused step after step stops
// allocating once its samples have grown to full size.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "core/geometry.h"
#include "desktop/desktop_api.h"
#include "settings/target.h"

namespace varn {

class DialogObservation {
 public:
  static constexpr std::size_t kMaxEntries = 2;

  struct Entry {
    Point header;
    PatchSample sample;
  };

  // Forgets the entries; their sample storage is kept for reuse.
  void clear() { size_ = 0; }

  // The sample stored under `header`: the existing entry's, or a new entry's emptied sample. Two
  // handlers with the same header point share one entry. Throws std::length_error for a third
  // distinct point.
  PatchSample& slot(Point header) {
    for (std::size_t i = 0; i < size_; ++i) {
      if (entries_[i].header == header) return entries_[i].sample;
    }
    if (size_ == kMaxEntries) throw std::length_error("a dialog observation holds two points");
    Entry& entry = entries_[size_++];
    entry.header = header;
    entry.sample.clear();
    return entry.sample;
  }

  // The sample stored under `header`, or null when the observation does not cover that point.
  const PatchSample* find(Point header) const {
    for (std::size_t i = 0; i < size_; ++i) {
      if (entries_[i].header == header) return &entries_[i].sample;
    }
    return nullptr;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Entries in insertion order.
  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + size_; }

 private:
  std::array<Entry, kMaxEntries> entries_{};
  std::size_t size_ = 0;
};

// Whether a handler's dialog is up: the game window is in front, has neither moved nor resized,
// and the patch at `header` (the observation's sample when it covers that point, else a fresh
// capture) matches `saved`, the calibration's sample (saved first). The window tests come first,
// so nothing is captured while the game is not in front or has moved. A calibration without its
// `header` throws ValueError `incomplete` once the window tests passed. The errors of the rectangle
// query and of the capture pass on.
bool dialog_visible(DesktopApi& desktop, const Target& target, const std::optional<Point>& header,
                    const PatchSample& saved, const DialogObservation* observation,
                    const char* incomplete);

}  // namespace varn
