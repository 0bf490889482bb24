// Counts the program's heap allocations: replaces the global allocation functions with counting
// ones over malloc and free. Include it in exactly one source file of a program that does nothing
// else with operator new (never in a shared test program), and count only while asked:
//
//   varn::testing::AllocationCount count;   // starts counting
//   ... the code that must not allocate ...
//   EXPECT_EQ(count.stop(), 0);
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace varn::testing::allocation_counter {

inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void* counted(std::size_t size) noexcept {
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
  }
  return std::malloc(size ? size : 1);
}

}  // namespace varn::testing::allocation_counter

// The compiler cannot tell that every delete here frees what the matching new returned.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = varn::testing::allocation_counter::counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return varn::testing::allocation_counter::counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace varn::testing {

// Counts allocations from construction until stop().
class AllocationCount {
 public:
  AllocationCount() {
    start_ = allocation_counter::allocations.load();
    allocation_counter::counting = true;
  }
  ~AllocationCount() { allocation_counter::counting = false; }
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // The allocations so far; counting goes on.
  long count() const { return allocation_counter::allocations.load() - start_; }
  // The allocations counted; counting ends.
  long stop() {
    allocation_counter::counting = false;
    return count();
  }

 private:
  long start_ = 0;
};

}  // namespace varn::testing
