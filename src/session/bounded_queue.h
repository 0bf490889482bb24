// A first-in first-out queue of fixed capacity whose storage lives inside the object: pushing onto
// a full queue drops the oldest entry, and no operation allocates. The session keeps its recent
// pair completion times in one (256 entries) and the dialog handlers their timing reports (8).
//
//   BoundedQueue<double, 256> pair_times;
//   pair_times.push(now);                        // drops the oldest once 256 are held
//   while (!pair_times.empty() && pair_times.front() < now - 2) pair_times.pop_front();
//   for (double t : pair_times) total += t;      // oldest first
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace varn {

template <typename T, std::size_t Capacity>
class BoundedQueue {
  static_assert(Capacity > 0, "a bounded queue holds at least one entry");

 public:
  template <typename Queue, typename Value>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Iterator() = default;
    Iterator(Queue* queue, std::size_t index) : queue_(queue), index_(index) {}
    reference operator*() const { return (*queue_)[index_]; }
    pointer operator->() const { return &(*queue_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++index_;
      return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.queue_ == b.queue_ && a.index_ == b.index_;
    }

   private:
    Queue* queue_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iterator<BoundedQueue, T>;
  using const_iterator = Iterator<const BoundedQueue, const T>;

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == Capacity; }

  // Appends `value` as the newest entry; a full queue first drops its oldest.
  void push(T value) {
    if (size_ == Capacity) {
      slots_[head_] = std::move(value);
      head_ = (head_ + 1) % Capacity;
      return;
    }
    slots_[(head_ + size_) % Capacity] = std::move(value);
    ++size_;
  }

  // Oldest and newest entries; the queue must not be empty.
  const T& front() const { return slots_[head_]; }
  const T& back() const { return (*this)[size_ - 1]; }

  // Drops the oldest entry; the queue must not be empty.
  void pop_front() {
    slots_[head_] = T();
    head_ = (head_ + 1) % Capacity;
    --size_;
  }

  void clear() {
    while (!empty()) pop_front();
    head_ = 0;
  }

  // Entry `index` counted from the oldest (0).
  T& operator[](std::size_t index) { return slots_[(head_ + index) % Capacity]; }
  const T& operator[](std::size_t index) const { return slots_[(head_ + index) % Capacity]; }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

 private:
  std::array<T, Capacity> slots_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace varn
