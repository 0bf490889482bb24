// The floor under a trickling transfer: it is starved once any stretch of `window` since its start
// has moved fewer than `bytes`. A server that sends a byte now and then, each within the per-read
// time-out, can otherwise hold a download open for ever.
//
//   TransferFloor floor(1024, std::chrono::seconds(60), start);
//   if (!floor.moved(n, now)) abort();   // n bytes arrived at `now`
//   if (floor.starved(now)) abort();     // checked while nothing arrives, at least once a second
//
// The rule holds for every stretch, not for an average: libcurl's own low-speed limit compares a
// whole number of bytes per second, averaged over its last few seconds, and so lets a server that
// sends one burst a minute through. Between two arrivals the bytes of the stretch that ends now
// only shrink, so testing just before each arrival and whenever asked misses no starved stretch.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace varn {

class TransferFloor {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // `bytes` 0 or a `window` that is not positive: no floor, never starved.
  TransferFloor(std::size_t bytes, std::chrono::milliseconds window, TimePoint start);

  // Records `count` bytes moved at `now` (times never go back). Returns false when the stretch
  // that ended just before them was already starved; the floor then stays starved.
  bool moved(std::size_t count, TimePoint now);

  // Whether the stretch of `window` that ends at `now` moved fewer than `bytes`, or an earlier
  // one did. Never before `window` has passed since the start.
  bool starved(TimePoint now);

 private:
  struct Arrival {
    TimePoint time;
    std::size_t count;
  };

  std::size_t bytes_;
  std::chrono::milliseconds window_;
  TimePoint start_;
  // The newest arrivals whose sum reaches `bytes_`, and no more: without the oldest of them the
  // sum would fall short. So a stretch that does not reach back to the oldest is short, and one
  // that does is not; at most `bytes_` entries are kept, whatever the transfer's size.
  std::deque<Arrival> newest_;
  std::size_t newest_sum_ = 0;
  bool starved_ = false;
};

}  // namespace varn
