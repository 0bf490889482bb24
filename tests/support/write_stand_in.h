// Stands in for the system write behind every write_all of this process while it lives: each
// call hands at most `piece` bytes to the system (0: all it is given), except the
// `nothing_at`-th call (counted from 1; 0: none), which takes nothing at all, as a sound system
// never answers but a broken device or driver may.
//
//   WriteStandIn nothing(0, 1);                  // the first write takes 0 bytes
//   EXPECT_THROW(atomic_bytes(path, "x"), OsError);
//   WriteStandIn trickle(1, 0);                  // one byte per write, all of them taken
#pragma once

#include <atomic>
#include <cstddef>

#include "core/write_all.h"

namespace varn::testing {

class WriteStandIn {
 public:
  WriteStandIn(std::size_t piece, int nothing_at) {
    piece_ = piece;
    nothing_at_ = nothing_at;
    calls_ = 0;
    system_ = set_write_call(&call);
  }
  ~WriteStandIn() { set_write_call(system_); }
  WriteStandIn(const WriteStandIn&) = delete;
  WriteStandIn& operator=(const WriteStandIn&) = delete;

  // The writes asked for so far, the ones that took nothing included.
  int calls() const { return calls_; }

 private:
  static long long call(int fd, const char* data, std::size_t size) {
    if (++calls_ == nothing_at_) return 0;
    return system_(fd, data, piece_ != 0 && size > piece_ ? piece_ : size);
  }

  static inline std::size_t piece_ = 0;
  static inline int nothing_at_ = 0;
  static inline std::atomic<int> calls_ = 0;
  static inline WriteCall system_ = nullptr;
};

}  // namespace varn::testing
