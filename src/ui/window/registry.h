// A small mapping that keeps its keys in the order they were added: the window's page, badge and
// section registries, whose order (notebook order, sidebar order, permit-name-retry) is part of
// the design. Keys are texts unless another key type is named.
//
//   Registry<tk::Widget, Page> pages;
//   pages.add(Page::kHome, outer);
//   const tk::Widget& frame = pages.at(Page::kHome);   // std::out_of_range for another key
//   for (const auto& [page, each] : pages) tk.call({"pack", each});   // in the order added
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace varn::ui {

template <class T, class Key = std::string>
class Registry {
 public:
  using Entry = std::pair<Key, T>;

  // Adds `key`, or replaces its value where it exists already (keeping its place).
  T& add(Key key, T value) {
    if (T* found = find(key)) return *found = std::move(value);
    return entries_.emplace_back(std::move(key), std::move(value)).second;
  }

  // `key` is a Key or compares with one (a text view for text keys).
  template <class K>
  T* find(const K& key) {
    for (Entry& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  template <class K>
  const T* find(const K& key) const {
    for (const Entry& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }

  // std::out_of_range for a key that was never added.
  template <class K>
  T& at(const K& key) {
    if (T* found = find(key)) return *found;
    throw missing(key);
  }
  template <class K>
  const T& at(const K& key) const {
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
  template <class K>
  static std::out_of_range missing(const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
      return std::out_of_range("No entry named \"" + std::string(std::string_view(key)) + "\".");
    } else {
      return std::out_of_range("No entry for that key.");
    }
  }

  std::vector<Entry> entries_;
};

}  // namespace varn::ui
