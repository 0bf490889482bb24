#include "ui/window/shell.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "ui/tk/icons.h"
#include "ui/tk/look.h"
#include "ui/window/page_building.h"

namespace varn::ui {

namespace {

using tk::EventFlow;
using tk::List;
using tk::Widget;

// The emblem: a leaf with a short stem, on the header band.
constexpr std::array<int, 30> kEmblemPoints{23, 3,  29, 16, 38, 10, 35, 25, 44, 24,
                                            32, 36, 26, 36, 26, 46, 21, 46, 21, 36,
                                            14, 36, 3,  24, 12, 25, 8,  10, 18, 16};

constexpr const char* kPageBackground = "#f6efd9";

}  // namespace

Shell::Shell(tk::Interp& tk_in, const tk::Widget& root_in)
    : tk(tk_in), root(root_in), hint(tk, "Stopped"), metric(tk, "0 clicks sent") {
  try {
    build();
  } catch (...) {
    destroy();
    throw;
  }
}

Shell::~Shell() { destroy(); }

void Shell::destroy() noexcept {
  // Every callback of the shell's widgets and root bindings holds this object (or a page of the
  // window): none may run once it is gone.
  try {
    for (std::size_t i = 1; i <= kSidebarOrder.size(); ++i) {
      tk.unbind(root.path(), "<Control-Key-" + std::to_string(i) + ">");
    }
    for (const char* sequence : {"<MouseWheel>", "<Button-4>", "<Button-5>", "<KeyRelease-Tab>"}) {
      tk.unbind(root.path(), sequence);
    }
    if (!box.path().empty() && box.exists()) box.destroy();
  } catch (...) {
    // Tk is going away as well; nothing is left to call us.
  }
}

// --- Building ---------------------------------------------------------------------------------

void Shell::build() {
  box = root.child("ttk::frame", {{"-padding", 14}});
  tk.call({"pack", box, "-fill", "both", "-expand", 1});

  // Header band: the emblem and the product name.
  const Widget header =
      box.child("ttk::frame", {{"-style", "Shell.TFrame"}, {"-padding", List{14, 10}}});
  tk.call({"pack", header, "-fill", "x", "-pady", List{0, 10}});
  const Widget emblem = header.child(
      "canvas",
      {{"-width", 46}, {"-height", 50}, {"-background", "#284b54"}, {"-highlightthickness", 0}});
  tk.call({"pack", emblem, "-side", "left", "-padx", List{0, 14}});
  std::vector<tk::Word> polygon{emblem.path(), "create", "polygon"};
  for (int v : kEmblemPoints) polygon.emplace_back(v);
  polygon.insert(polygon.end(), {"-fill", "#f5a33a", "-outline", "#ffe2a7", "-width", 2});
  tk.call(polygon);
  const Widget brand = header.child("ttk::frame", {{"-style", "Shell.TFrame"}});
  tk.call({"pack", brand, "-side", "left"});
  tk.call({"pack", brand.child("ttk::label", {{"-text", "Varnlo"}, {"-style", "Brand.TLabel"}}),
           "-anchor", "w"});
  tk.call({"pack",
           brand.child("ttk::label",
                       {{"-text", "Free Market store assistant"}, {"-style", "BrandMuted.TLabel"}}),
           "-anchor", "w"});

  // Status card: the status line, the counter line and the three capture badges.
  const Widget status = box.child("ttk::frame", {{"-style", "Status.TFrame"}, {"-padding", 10}});
  tk.call({"pack", status, "-fill", "x", "-pady", List{0, 10}});
  tk.call({"pack",
           status.child("ttk::label", {{"-textvariable", hint},
                                       {"-style", "Card.TLabel"},
                                       {"-font", tk::font(11, true)},
                                       {"-wraplength", 660}}),
           "-anchor", "w", "-pady", 6});
  tk.call({"pack",
           status.child("ttk::label", {{"-textvariable", metric}, {"-style", "Muted.TLabel"}}),
           "-anchor", "w"});
  const Widget badges = status.child("ttk::frame", {{"-style", "Card.TFrame"}});
  tk.call({"pack", badges, "-fill", "x", "-pady", List{8, 2}});
  // The row is refitted when it or a badge changes size, which a badge's new text does.
  const auto fit_badges = [this, badges](const tk::Event&) {
    fit_shell_row(badges);
    return EventFlow::kContinue;
  };
  tk.bind(badges.path(), "<Configure>", fit_badges);
  for (const char* key : {"permit", "name", "retry"}) {
    const Widget badge = badges.child("ttk::label", {{"-style", "Missing.TLabel"}});
    tk.call({"pack", badge, "-side", "left", "-padx", List{0, 6}});
    tk.bind(badge.path(), "<Configure>", fit_badges);
    capture_badges.add(key, badge);
  }

  // Workspace: the sidebar and the page notebook.
  workspace = box.child("ttk::frame");
  tk.call({"pack", workspace, "-fill", "both", "-expand", 1});
  sidebar_shell = workspace.child("ttk::frame", {{"-width", 108}});
  tk.call({"pack", "propagate", sidebar_shell, 0});
  tk.call({"pack", sidebar_shell, "-side", "left", "-fill", "y", "-padx", List{0, 10}});
  const Widget sidebar_scroll = sidebar_shell.child("ttk::scrollbar", {{"-orient", "vertical"}});
  tk.call({"pack", sidebar_scroll, "-side", "right", "-fill", "y"});
  sidebar_canvas =
      sidebar_shell.child("canvas", {{"-width", 86},
                                     {"-highlightthickness", 0},
                                     {"-background", kPageBackground},
                                     {"-yscrollcommand", List{sidebar_scroll, "set"}}});
  sidebar_scroll.configure({{"-command", List{sidebar_canvas, "yview"}}});
  tk.call({"pack", sidebar_canvas, "-side", "left", "-fill", "both", "-expand", 1});
  sidebar_content = sidebar_canvas.child("ttk::frame");
  sidebar_item =
      sidebar_canvas.call({"create", "window", 0, 0, "-anchor", "nw", "-window", sidebar_content})
          .text();
  tk.bind(sidebar_canvas.path(), "<Configure>", [this](const tk::Event& e) {
    sidebar_canvas.call({"itemconfigure", sidebar_item, "-width", e.width});
    return EventFlow::kContinue;
  });
  tk.bind(sidebar_content.path(), "<Configure>", [this](const tk::Event&) {
    sidebar_canvas.configure({{"-scrollregion", sidebar_canvas.call({"bbox", "all"})}});
    return EventFlow::kContinue;
  });

  tabs = workspace.child("ttk::notebook", {{"-style", "Pages.TNotebook"}, {"-takefocus", 0}});
  tk.call({"pack", tabs, "-side", "left", "-fill", "both", "-expand", 1});
  for (Page page : kNotebookOrder) page_contents.add(page, tab_page(page));

  // The sidebar buttons, each with its page's icon above its label.
  for (Page page : kNotebookOrder) {
    nav_icons.add(page, tk::navigation_icon(tk, page_title(page)));
  }
  for (Page page : kSidebarOrder) {
    const Widget button = sidebar_content.child(
        "ttk::button", {{"-text", nav_label(page)},
                        {"-image", nav_icons.at(page)},
                        {"-compound", "top"},
                        {"-style", "Nav.TButton"},
                        {"-command", tk::Command([this, page] { navigate(page); })}});
    tk.call({"pack", button, "-fill", "x", "-pady", 2});
    nav_buttons.add(page, button);
  }

  // Ctrl+N shows the page at sidebar position N, wherever the focus is in the main window.
  for (std::size_t i = 0; i < kSidebarOrder.size(); ++i) {
    const Page page = kSidebarOrder[i];
    tk.bind(root.path(), "<Control-Key-" + std::to_string(i + 1) + ">",
            [this, page](const tk::Event&) { return navigate(page); });
  }
}

Widget Shell::tab_page(Page page) {
  const Widget outer = tabs.child("ttk::frame");
  const Widget scroll = outer.child("ttk::scrollbar", {{"-orient", "vertical"}});
  const Widget viewport = outer.child("canvas", {{"-height", 260},
                                                 {"-width", 500},
                                                 {"-background", kPageBackground},
                                                 {"-highlightthickness", 0},
                                                 {"-yscrollcommand", List{scroll, "set"}}});
  scroll.configure({{"-command", List{viewport, "yview"}}});
  tk.call({"pack", scroll, "-side", "right", "-fill", "y"});
  tk.call({"pack", viewport, "-side", "left", "-fill", "both", "-expand", 1});
  const Widget content = viewport.child("ttk::frame", {{"-padding", 16}});
  const std::string item =
      viewport.call({"create", "window", 0, 0, "-anchor", "nw", "-window", content}).text();
  tk.bind(content.path(), "<Configure>", [this, content, viewport](const tk::Event&) {
    layout_page(content, viewport);
    return EventFlow::kContinue;
  });
  tk.bind(viewport.path(), "<Configure>", [viewport, item](const tk::Event& e) {
    viewport.call({"itemconfigure", item, "-width", e.width});
    return EventFlow::kContinue;
  });
  tabs.call({"add", outer, "-text", page_title(page)});
  page_frames.add(page, outer);
  page_canvases.push_back(viewport);
  return content;
}

void Shell::build_footer(const ArmControl& arm, std::function<void()> stop) {
  footer = box.child("ttk::frame");
  tk.call({"pack", footer, "-side", "bottom", "-fill", "x", "-before", workspace});
  const Widget actions = footer.child("ttk::frame");
  tk.call({"pack", actions, "-fill", "x", "-pady", List{14, 5}});
  start_button = actions.child("ttk::button", {{"-text", "Start session (5s)"},
                                               {"-style", "Primary.TButton"},
                                               {"-command", arm_command(arm, SetupAction::kStart)},
                                               {"-state", "disabled"}});
  tk.call({"pack", start_button, "-side", "left", "-fill", "x", "-expand", 1, "-padx", List{0, 8}});
  reopen_button =
      actions.child("ttk::button", {{"-text", "Close & reopen (5s)"},
                                    {"-command", arm_command(arm, SetupAction::kReopen)},
                                    {"-state", "disabled"}});
  tk.call(
      {"pack", reopen_button, "-side", "left", "-fill", "x", "-expand", 1, "-padx", List{0, 8}});
  stop_button = actions.child("ttk::button", {{"-text", "Stop session / cancel"},
                                              {"-style", "Stop.TButton"},
                                              {"-command", tk::Command(std::move(stop))}});
  tk.call({"pack", stop_button, "-side", "left", "-fill", "x", "-expand", 1});
  tk.bind(actions.path(), "<Configure>", [this, actions](const tk::Event&) {
    fit_shell_row(actions);
    return EventFlow::kContinue;
  });
  tk.call({"pack", footer.child("ttk::label", {{"-text", kFooterNote}, {"-foreground", "#7a6d59"}}),
           "-anchor", "w", "-pady", List{8, 0}});
}

// --- Navigation -------------------------------------------------------------------------------

EventFlow Shell::navigate(Page page) {
  tabs.call({"select", page_frames.at(page)});
  for (const auto& [shown, button] : nav_buttons) {
    button.configure({{"-style", shown == page ? "Selected.Nav.TButton" : "Nav.TButton"}});
  }
  return EventFlow::kBreak;
}

EventFlow Shell::navigate(std::string_view title) {
  const std::optional<Page> page = page_named(title);  // an unknown title changes nothing
  if (!page) throw std::out_of_range("No page titled \"" + std::string(title) + "\".");
  return navigate(*page);
}

const Widget& Shell::page(std::string_view title) const {
  const std::optional<Page> named = page_named(title);
  if (!named) throw std::out_of_range("No page titled \"" + std::string(title) + "\".");
  return page(*named);
}

}  // namespace varn::ui
