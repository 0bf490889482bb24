// The sampled row scan and the edge walks that the box finders share: the dialog panels (blue),
// the own store's Close Store box (orange) and the TO SELL panel (pink) are each found as runs of
// hits among every few pixels of every few rows, and then measured by walking contiguous pixels of
// their colour outwards.
//
//   constexpr RunScan kScan{.step = 8, .misses_that_end = 5, .past_right_edge = 40};
//   scan_rows<kScan>(frame, [&](int x, int y) { return blue_pixel(frame.pixel(x, y)); },
//                    [&](int start, int last, int y) { runs.push_back({start, last, y}); });
//   const int left = walk_back(start, [&](int x) { return blue_pixel(frame.pixel(x, y)); });
#pragma once

#include <cstdlib>
#include <optional>
#include <vector>

#include "desktop/screen_frame.h"
#include "recognition/dialog_panels.h"

namespace varn {

// A scan's geometry is a template argument: its step and limits are constants of the loop over
// every sampled pixel of the frame.
struct RunScan {
  int step = 1;             // pixels between two samples of a row
  int misses_that_end = 1;  // the miss, counted from the run's last hit, that ends the run
  int past_right_edge = 0;  // how far samples go past the right edge, where they always miss
};

// Calls on_run(start, last) for every run of one row, in the order the runs end: `start` and
// `last` are the x of the run's first and last hit. hit(x) is asked only for 0 <= x < width.
template <RunScan scan, typename Hit, typename OnRun>
void for_each_run(int width, Hit&& hit, OnRun&& on_run) {
  std::optional<int> start;
  int last = 0;
  int gap = 0;
  for (int x = 0; x < width + scan.past_right_edge; x += scan.step) {
    if (x < width && hit(x)) {
      if (!start) start = x;
      last = x;
      gap = 0;
      continue;
    }
    if (!start) continue;
    if (++gap < scan.misses_that_end) continue;
    on_run(*start, last);
    start.reset();
    gap = 0;
  }
}

// for_each_run over rows 0, step, 2 × step, ... of `frame`: hit(x, y) and on_run(start, last, y).
template <RunScan scan, typename Hit, typename OnRun>
void scan_rows(const ScreenFrame& frame, Hit&& hit, OnRun&& on_run) {
  for (int y = 0; y < frame.height; y += scan.step) {
    for_each_run<scan>(
        frame.width, [&](int x) { return hit(x, y); },
        [&](int start, int last) { on_run(start, last, y); });
  }
}

// A range of lengths, both bounds included.
struct LengthRange {
  int low = 0;
  int high = 0;
  bool holds(int length) const { return length >= low && length <= high; }
};

// The sizes a box finder accepts, pixels.
struct BoxLimits {
  LengthRange run;      // first-to-last hit distance of a row's run
  LengthRange extent;   // bottom minus top
  int probe = 0;        // the column walked up and down, this far right of the left edge
  int same_within = 0;  // a box whose left and top both lie nearer an earlier box's is that box
};

// From `at`, the farthest position towards 0 reached through positions that all hit.
template <typename Hit>
int walk_back(int at, Hit&& hit) {
  while (at > 0 && hit(at - 1)) --at;
  return at;
}

// From `at`, the farthest position below `limit` reached through positions that all hit.
template <typename Hit>
int walk_on(int at, int limit, Hit&& hit) {
  while (at + 1 < limit && hit(at + 1)) ++at;
  return at;
}

// Whether a box of `found` has its left and its top both less than `distance` from these.
inline bool near_found(const std::vector<PanelBox>& found, int left, int top, int distance) {
  for (const PanelBox& box : found) {
    if (std::abs(box.left - left) < distance && std::abs(box.top - top) < distance) return true;
  }
  return false;
}

}  // namespace varn
