// A small mapping that keeps its keys in the order they were added: the window's page and badge
// registries, whose order (notebook order, sidebar order, permit-name-retry) is part of the design.
//
//   Registry<tk::Widget> pages;
//   pages.add("Clicker", outer);
//   const tk::Widget& frame = pages.at("Clicker");   // std::out_of_range for another key
//   for (const auto& [title, frame] : pages) ...
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varn::ui {

template <class T>
class Registry {
 public:
  using Entry = std::pair<std::string, T>;

  // Adds `key`, or replaces its value where it exists already (keeping its place).
  T& add(std::string key, T value) {
    if (T* found = find(key)) return *found = std::move(value);
    return entries_.emplace_back(std::move(key), std::move(value)).second;
  }

  T* find(std::string_view key) {
    for (Entry& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  const T* find(std::string_view key) const {
    for (const Entry& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }

  // std::out_of_range for a key that was never added.
  T& at(std::string_view key) {
    if (T* found = find(key)) return *found;
    throw missing(key);
  }
  const T& at(std::string_view key) const {
    if (const T* found = find(key)) return *found;
    throw missing(key);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }

 private:
  static std::out_of_range missing(std::string_view key) {
    return std::out_of_range("No entry named \"" + std::string(key) + "\".");
  }

  std::vector<Entry> entries_;
};

}  // namespace varn::ui
