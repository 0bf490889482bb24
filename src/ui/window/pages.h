// The six pages of the main window: their identities, their titles (the notebook's tab texts,
// which key every page registry), the order in which the notebook holds them, the sidebar's order
// (which the Ctrl+1..6 shortcuts follow) and the sidebar's short labels.
//
//   for (Page page : kNotebookOrder) tab_page(page);         // the notebook's tabs, in order
//   std::string_view label = nav_label(Page::kShortcuts);   // "Keys"
//   Page fourth = kSidebarOrder[3];                          // Page::kPacing: Ctrl+4
//   std::optional<Page> named = page_named("Store name");    // Page::kStoreName
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace varn::ui {

inline constexpr std::size_t kPageCount = 6;

// The pages, in notebook order.
enum class Page { kHome, kStoreName, kRetryPopup, kShortcuts, kPacing, kUpdates };

// The order in which the pages are created and the notebook holds them.
inline constexpr std::array<Page, kPageCount> kNotebookOrder{Page::kHome,       Page::kStoreName,
                                                             Page::kRetryPopup, Page::kShortcuts,
                                                             Page::kPacing,     Page::kUpdates};

// The sidebar's order, top to bottom; Ctrl+N shows the page at position N (counted from 1).
// Pacing and Shortcuts trade places against the notebook.
inline constexpr std::array<Page, kPageCount> kSidebarOrder{Page::kHome,       Page::kStoreName,
                                                            Page::kRetryPopup, Page::kPacing,
                                                            Page::kShortcuts,  Page::kUpdates};

// The page the window opens on.
inline constexpr Page kFirstPage = Page::kUpdates;

// The page's title: its tab text, its registry key and the name its icon is drawn for.
constexpr std::string_view page_title(Page page) {
  switch (page) {
    case Page::kHome:
      return "Clicker";
    case Page::kStoreName:
      return "Store name";
    case Page::kRetryPopup:
      return "Retry popup";
    case Page::kShortcuts:
      return "Shortcuts";
    case Page::kPacing:
      return "Pacing";
    case Page::kUpdates:
      break;
  }
  return "Updates";
}

// The page titled `title`, or nullopt for a text that is no page title.
constexpr std::optional<Page> page_named(std::string_view title) {
  for (Page page : kNotebookOrder) {
    if (page_title(page) == title) return page;
  }
  return std::nullopt;
}

// The sidebar label of a page: Home, Name, Retry and Keys for the first four pages of the
// notebook; any other page is labelled with its title.
constexpr std::string_view nav_label(Page page) {
  switch (page) {
    case Page::kHome:
      return "Home";
    case Page::kStoreName:
      return "Name";
    case Page::kRetryPopup:
      return "Retry";
    case Page::kShortcuts:
      return "Keys";
    case Page::kPacing:
    case Page::kUpdates:
      break;
  }
  return page_title(page);
}

// The position of `page` in `order`.
constexpr std::size_t page_index(const std::array<Page, kPageCount>& order, Page page) {
  std::size_t i = 0;
  while (i + 1 < order.size() && order[i] != page) ++i;
  return i;
}

}  // namespace varn::ui
