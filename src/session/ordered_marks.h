// A small mapping from mark name to value that remembers the order in which names were first
// stored: replacing a value keeps the name in its place. The run's timing marks ("first_seen",
// "stable", "confirmed", ...) and the reports built from them follow this order.
//
//   Marks marks;
//   marks.set("first_seen", 10.0);
//   marks.set("stable", 10.02);
//   marks.set("first_seen", 10.01);          // still first
//   marks.set_if_absent("stable", 11.0);     // kept at 10.02
//   for (const auto& [name, t] : marks) names.push_back(name);   // first_seen, stable
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varn {

template <typename Value>
class OrderedMarks {
 public:
  using Entry = std::pair<std::string, Value>;

  // Stores `value` under `name`: in the name's place when present, else as the last entry.
  void set(std::string_view name, Value value) {
    if (Value* held = find(name)) {
      *held = std::move(value);
      return;
    }
    entries_.emplace_back(std::string(name), std::move(value));
  }

  // Stores `value` only when `name` is absent; true when it was stored.
  bool set_if_absent(std::string_view name, Value value) {
    if (contains(name)) return false;
    entries_.emplace_back(std::string(name), std::move(value));
    return true;
  }

  Value* find(std::string_view name) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [name](const Entry& e) { return e.first == name; });
    return it == entries_.end() ? nullptr : &it->second;
  }
  const Value* find(std::string_view name) const {
    return const_cast<OrderedMarks*>(this)->find(name);
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // The value under `name`, or nullopt when absent.
  std::optional<Value> get(std::string_view name) const {
    const Value* held = find(name);
    return held ? std::optional<Value>(*held) : std::nullopt;
  }

  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const OrderedMarks&, const OrderedMarks&) = default;

 private:
  std::vector<Entry> entries_;
};

// Clock times (seconds) of a run's timing marks.
using Marks = OrderedMarks<double>;

}  // namespace varn
