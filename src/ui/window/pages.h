// The six pages of the main window: their titles (which key every page registry), the order in
// which the notebook holds them, the sidebar's order (which the Ctrl+1..6 shortcuts follow) and
// the sidebar's short labels.
//
//   for (std::string_view title : kNotebookOrder) tab_page(title);
//   std::string_view label = nav_label("Shortcuts");   // "Keys"
//   std::string_view fourth = kSidebarOrder[3];        // "Pacing": Ctrl+4
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace varn::ui {

inline constexpr std::size_t kPageCount = 6;

// The order in which the pages are created and the notebook holds them.
inline constexpr std::array<std::string_view, kPageCount> kNotebookOrder{
    "Clicker", "Store name", "Retry popup", "Shortcuts", "Pacing", "Updates"};

// The sidebar's order, top to bottom; Ctrl+N shows the page at position N (counted from 1).
// Pacing and Shortcuts trade places against the notebook.
inline constexpr std::array<std::string_view, kPageCount> kSidebarOrder{
    "Clicker", "Store name", "Retry popup", "Pacing", "Shortcuts", "Updates"};

// The page the window opens on.
inline constexpr std::string_view kFirstPage = "Updates";

// The sidebar label of a page title: Home, Name, Retry and Keys for the first four titles of the
// notebook; any other title is its own label.
constexpr std::string_view nav_label(std::string_view title) {
  if (title == "Clicker") return "Home";
  if (title == "Store name") return "Name";
  if (title == "Retry popup") return "Retry";
  if (title == "Shortcuts") return "Keys";
  return title;
}

// The position of `title` in `order`, or nullopt for a text that is no page title.
constexpr std::optional<std::size_t> page_index(
    const std::array<std::string_view, kPageCount>& order, std::string_view title) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == title) return i;
  }
  return std::nullopt;
}

}  // namespace varn::ui
