#include "update/transfer_floor.h"

namespace varn {

TransferFloor::TransferFloor(std::size_t bytes, std::chrono::milliseconds window, TimePoint start)
    : bytes_(bytes), window_(window), start_(start) {}

bool TransferFloor::starved(TimePoint now) {
  if (starved_) return true;
  if (bytes_ == 0 || window_.count() <= 0 || now - start_ < window_) return false;
  // The stretch is (now - window, now]: an arrival exactly `window` ago has left it.
  const TimePoint from = now - window_;
  starved_ = newest_sum_ < bytes_ || newest_.front().time <= from;
  return starved_;
}

bool TransferFloor::moved(std::size_t count, TimePoint now) {
  if (starved(now)) return false;
  if (count == 0 || bytes_ == 0) return true;
  newest_.push_back({now, count});
  newest_sum_ += count;
  while (newest_sum_ - newest_.front().count >= bytes_) {
    newest_sum_ -= newest_.front().count;
    newest_.pop_front();
  }
  return true;
}

}  // namespace varn
