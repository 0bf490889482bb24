#include "ui/window/varn_app.h"

#include <array>
#include <utility>

#include "ui/runctl/run_records.h"
#include "ui/tk/icons.h"
#include "ui/tk/look.h"
#include "ui/tk/tcl_error.h"
#include "ui/window/pages.h"
#include "ui/window/scroll_steps.h"
#include "ui/window/settings_operations.h"
#include "ui/window/window_geometry.h"
#include "ui/window/window_ports.h"
#include "ui/window/window_updates.h"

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
constexpr const char* kClosedSign = "+  ";
constexpr const char* kOpenSign = "-  ";

// The path of the widget that holds `path` ("." holds ".a", ".a" holds ".a.b"); nullopt for the
// root or a text that is no widget path.
std::optional<std::string_view> parent_path(std::string_view path) {
  if (path.size() < 2 || path.front() != '.') return std::nullopt;
  const std::size_t dot = path.rfind('.');
  return dot == 0 ? std::string_view(".") : path.substr(0, dot);
}

std::string preference_text(const Json& preferences, const char* key) {
  return preferences.at(key).get<std::string>();
}

bool preference_flag(const Json& preferences, const char* key) {
  return preferences.at(key).get<bool>();
}

}  // namespace

VarnApp::VarnApp(tk::Interp& tk_in, DesktopApi* desktop,
                 const std::optional<std::filesystem::path>& settings_path, AppServices services,
                 OperationsFactory make_operations)
    : tk(tk_in),
      root(tk.root()),
      core(desktop, settings_path, std::move(services)),
      loop_quantity(tk, core.seeds.loop_quantity),
      loop_price(tk, core.seeds.loop_price),
      loop_confirm(tk, core.seeds.loop_confirm),
      loop_hint(tk, core.seeds.loop_hint),
      pickup_shortcut(tk, core.seeds.pickup_shortcut),
      pickup_rate(tk, core.seeds.pickup_rate),
      chat_shortcut(tk, core.seeds.chat_shortcut),
      chat_interval(tk, core.seeds.chat_interval),
      confirm_enter(tk, core.seeds.confirm_enter),
      close_escape(tk, core.seeds.close_escape),
      hint(tk, "Stopped"),
      metric(tk, "0 clicks sent"),
      last_stop_hint(tk, last_stop_text(core.journal->last_stop())),
      pickup_warning(tk),
      setup_hint(tk, kSetupHintText),
      option_summary(tk),
      rate(tk, preference_text(core.preferences, "rate")),
      seconds(tk, preference_text(core.preferences, "seconds")),
      until_success(tk, preference_flag(core.preferences, "until_success")),
      auto_enabled(tk, preference_flag(core.preferences, "auto_enabled")),
      store_name(tk, preference_text(core.preferences, "store_name")),
      dialog_hint(tk, kDialogHintText),
      retry_enabled(tk, preference_flag(core.preferences, "retry_enabled")),
      retry_hint(tk, kRetryHintText),
      loop_shortcut(tk, core.state.run.shortcuts.loop.label),
      active_hotkeys(tk),
      break_enabled(tk),
      slow_enabled(tk),
      vary_enabled(tk),
      break_hint(tk, kBreakHintText),
      break_progress(tk, kBreakProgressText),
      update_hint(tk, kUpdateHintText),
      settings_hint(tk, kSettingsHintText),
      timers(tk) {
  // A failure part-way leaves no widget or root binding that calls into this object.
  try {
    // Title and size: only the size is set, never the position.
    tk.call({"wm", "title", root, core.title()});
    const int screen_height = static_cast<int>(tk.call({"winfo", "screenheight", root}).to_int());
    tk.call({"wm", "geometry", root, window_geometry(screen_height)});
    tk.call({"wm", "minsize", root, kWindowMinWidth, kWindowMinHeight});

    // The look is fixed before any widget exists.
    tk::configure_window_look(tk);

    build_shell();

    operations_ = make_operations ? make_operations(*this) : nullptr;
    if (!operations_) operations_ = std::make_unique<ProgramOperations>(*this);

    build_home();
    build_name_page();
    build_retry_page();
    build_shortcuts_page();

    // The stored pickup shortcut against the action shortcuts, then the stored pacing settings,
    // which seed the Pacing page.
    if (const std::string& warning = core.recheck_pickup(); !warning.empty()) {
      pickup_warning.set(warning);
    }
    stored_breaks = core.read_stored_breaks();

    build_pacing_page();
    build_updates_page();
    build_loop_panel();
    build_footer();
    build_flows_and_run_control();
    finish_construction();
  } catch (...) {
    teardown();
    throw;
  }
}

VarnApp::~VarnApp() { teardown(); }

void VarnApp::teardown() noexcept {
  // Every callback of the window's widgets and root bindings holds this object: none may run
  // once it is gone.
  // No timer of this window may fire into it, and no session stop may reach run control.
  if (run_control) timers.cancel(run_control->state.timer);
  timers.cancel(pending_update_timer());
  timers.cancel(check_timer);
  // The debounced save's timer goes with its saver (settings_ops), which cancels it.
  core.on_session_stop = nullptr;
  try {
    for (std::size_t i = 1; i <= kSidebarOrder.size(); ++i) {
      tk.unbind(root.path(), "<Control-Key-" + std::to_string(i) + ">");
    }
    for (const char* sequence : {"<MouseWheel>", "<Button-4>", "<Button-5>", "<KeyRelease-Tab>"}) {
      tk.unbind(root.path(), sequence);
    }
    if (tk.call({"winfo", "exists", root}).to_int() != 0) {
      tk.call({"wm", "protocol", root, "WM_DELETE_WINDOW", ""});
    }
    if (!box.path().empty() && box.exists()) box.destroy();
  } catch (...) {
    // Tk is going away as well; nothing is left to call us.
  }
}

// --- The shell --------------------------------------------------------------------------------

void VarnApp::build_shell() {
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
  for (const char* key : {"permit", "name", "retry"}) {
    const Widget badge = badges.child("ttk::label", {{"-style", "Missing.TLabel"}});
    tk.call({"pack", badge, "-side", "left", "-padx", List{0, 6}});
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
  for (std::string_view title : kNotebookOrder)
    page_contents.add(std::string(title), tab_page(title));

  // The sidebar buttons, each with its page's icon above its label.
  for (std::string_view title : kNotebookOrder) {
    nav_icons.add(std::string(title), tk::navigation_icon(tk, title));
  }
  for (std::string_view title : kSidebarOrder) {
    const std::string page_title(title);
    const Widget button = sidebar_content.child(
        "ttk::button", {{"-text", nav_label(title)},
                        {"-image", nav_icons.at(title)},
                        {"-compound", "top"},
                        {"-style", "Nav.TButton"},
                        {"-command", tk::Command([this, page_title] { navigate(page_title); })}});
    tk.call({"pack", button, "-fill", "x", "-pady", 2});
    nav_buttons.add(page_title, button);
  }

  // Ctrl+N shows the page at sidebar position N, wherever the focus is in the main window.
  for (std::size_t i = 0; i < kSidebarOrder.size(); ++i) {
    const std::string page_title(kSidebarOrder[i]);
    tk.bind(root.path(), "<Control-Key-" + std::to_string(i + 1) + ">",
            [this, page_title](const tk::Event&) { return navigate(page_title); });
  }
}

Widget VarnApp::tab_page(std::string_view title) {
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
  tabs.call({"add", outer, "-text", title});
  page_frames.add(std::string(title), outer);
  page_canvases.push_back(viewport);
  return content;
}

void VarnApp::build_footer() {
  footer = box.child("ttk::frame");
  tk.call({"pack", footer, "-side", "bottom", "-fill", "x", "-before", workspace});
  const Widget actions = footer.child("ttk::frame");
  tk.call({"pack", actions, "-fill", "x", "-pady", List{14, 5}});
  start_button = actions.child("ttk::button", {{"-text", "Start session (5s)"},
                                               {"-style", "Primary.TButton"},
                                               {"-command", arm_command("start")},
                                               {"-state", "disabled"}});
  tk.call({"pack", start_button, "-side", "left", "-fill", "x", "-expand", 1, "-padx", List{0, 8}});
  reopen_button = actions.child("ttk::button", {{"-text", "Close & reopen (5s)"},
                                                {"-command", arm_command("reopen")},
                                                {"-state", "disabled"}});
  tk.call(
      {"pack", reopen_button, "-side", "left", "-fill", "x", "-expand", 1, "-padx", List{0, 8}});
  stop_button = actions.child("ttk::button", {{"-text", "Stop session / cancel"},
                                              {"-style", "Stop.TButton"},
                                              {"-command", tk::Command([this] { stop(); })}});
  tk.call({"pack", stop_button, "-side", "left", "-fill", "x", "-expand", 1});
  tk.call({"pack", footer.child("ttk::label", {{"-text", kFooterNote}, {"-foreground", "#7a6d59"}}),
           "-anchor", "w", "-pady", List{8, 0}});
}

void VarnApp::arm(const std::string& action, std::optional<int> countdown_seconds) {
  operations_->arm(action, countdown_seconds);
}

void VarnApp::stop() { run_control->stop(); }

UpdateJobs& VarnApp::update_jobs() { return updates_->jobs; }

TimerId VarnApp::pending_update_timer() const {
  return updates_ ? updates_->jobs.update_timer() : 0;
}

// --- Navigation and disclosures -------------------------------------------------------------

EventFlow VarnApp::navigate(std::string_view title) {
  const Widget& page_frame = page_frames.at(title);  // an unknown title changes nothing
  tabs.call({"select", page_frame});
  for (const auto& [name, button] : nav_buttons) {
    button.configure({{"-style", name == title ? "Selected.Nav.TButton" : "Nav.TButton"}});
  }
  return EventFlow::kBreak;
}

Widget VarnApp::disclosure(const Widget& parent, std::string_view title) {
  const Widget wrapper = parent.child("ttk::frame");
  tk.call({"pack", wrapper, "-fill", "x", "-pady", 8});
  const Widget body = wrapper.child("ttk::frame", {{"-padding", List{0, 10}}});
  const std::string body_path = body.path();
  const Widget header = wrapper.child(
      "ttk::button", {{"-text", kClosedSign + std::string(title)},
                      {"-style", "Quiet.TButton"},
                      {"-command", tk::Command([this, body_path] { toggle(body_path); })}});
  tk.call({"pack", header, "-anchor", "w"});
  disclosures_.insert_or_assign(body_path, Disclosure{header, std::string(title)});
  return body;
}

bool VarnApp::disclosure_open(const Widget& body) const {
  return !tk.call({"winfo", "manager", body}).text().empty();
}

const Widget& VarnApp::disclosure_button(const Widget& body) const {
  return disclosures_.at(body.path()).header;
}

void VarnApp::toggle(const std::string& body_path) {
  const Disclosure& section = disclosures_.at(body_path);
  const Widget body(tk, body_path);
  const bool opened = disclosure_open(body);
  if (opened) {
    tk.call({"pack", "forget", body});
  } else {
    tk.call({"pack", body, "-fill", "x"});
  }
  section.header.configure({{"-text", (opened ? kClosedSign : kOpenSign) + section.title}});
}

void VarnApp::reveal_details(const Widget& body) {
  const Disclosure& section = disclosures_.at(body.path());
  if (!disclosure_open(body)) tk.call({"pack", body, "-fill", "x"});
  section.header.configure({{"-text", kOpenSign + section.title}});
}

// --- Layout -----------------------------------------------------------------------------------

void VarnApp::layout_page(const Widget& content, const Widget& canvas) {
  const int canvas_width = static_cast<int>(tk.call({"winfo", "width", canvas}).to_int());
  const std::optional<int> width = page_width(canvas_width);
  if (!width) return;
  visit_for_layout(content, *width);
  canvas.configure({{"-scrollregion", canvas.call({"bbox", "all"})}});
}

void VarnApp::set_label_wrap(const Widget& widget, int wrap_length) {
  // Setting the same length again would still make Tk recompute the label's geometry.
  if (widget.cget("-wraplength").text() != std::to_string(wrap_length)) {
    widget.configure({{"-wraplength", wrap_length}});
  }
}

void VarnApp::visit_for_layout(const Widget& widget, int width) {
  const std::string kind = tk.call({"winfo", "class", widget}).text();
  if (kind == "TLabel") {
    set_label_wrap(widget, width);
  } else if (kind == "TButton" || kind == "TCheckbutton") {
    const std::string shown = widget.cget("-text").text();
    const std::string font = widget_font(widget);
    const int limit = wrap_limit(width, kind == "TCheckbutton");
    const std::string& wrapped = wrap_states_[widget.path()].layout(
        shown, limit, [&](std::string_view text) { return measure_text(font, text); });
    if (wrapped != shown) widget.configure({{"-text", wrapped}});
  }
  for (const std::string& child : tk.call({"winfo", "children", widget}).texts()) {
    visit_for_layout(Widget(tk, child), width);
  }
}

std::string VarnApp::widget_font(const Widget& widget) {
  const std::string kind = tk.call({"winfo", "class", widget}).text();
  auto known = font_option_.find(kind);
  if (known == font_option_.end()) {
    bool has_font = true;
    try {
      widget.call({"configure", "-font"});
    } catch (const tk::TclError&) {
      has_font = false;
    }
    known = font_option_.emplace(kind, has_font).first;
  }
  std::string description;
  if (known->second) {
    description = widget.cget("-font").text();
  } else {
    std::string style;
    try {
      style = widget.cget("-style").text();
    } catch (const tk::TclError&) {
      // A classic Tk widget has no style: its class names the style lookup.
    }
    if (style.empty()) style = kind;
    description = tk.call({"ttk::style", "lookup", style, "-font"}).text();
  }
  return description.empty() ? "TkDefaultFont" : description;
}

int VarnApp::measure_text(std::string_view description, std::string_view text) {
  return static_cast<int>(tk.call({"font", "measure", description, text}).to_int());
}

void VarnApp::fit_sidebar() {
  tk.update_idletasks();
  std::vector<int> needs;
  for (const auto& [title, button] : nav_buttons) {
    const int requested = static_cast<int>(tk.call({"winfo", "reqwidth", button}).to_int());
    const int text_width = measure_text(widget_font(button), button.cget("-text").text());
    needs.push_back(nav_button_need(requested, text_width));
  }
  sidebar_shell.configure({{"-width", sidebar_shell_width(needs)}});
}

// --- Scrolling --------------------------------------------------------------------------------

std::optional<Widget> VarnApp::page_canvas_for(std::string_view path) const {
  std::optional<std::string_view> at = path;
  while (at) {
    for (const Widget& canvas : page_canvases) {
      if (canvas.path() == *at) return canvas;
    }
    if (!sidebar_canvas.path().empty() && sidebar_canvas.path() == *at) return sidebar_canvas;
    at = parent_path(*at);
  }
  return std::nullopt;
}

EventFlow VarnApp::scroll_page(const tk::Event& event) {
  const std::optional<Widget> canvas = page_canvas_for(event.widget);
  const std::optional<int> units = wheel_units(event.delta);
  if (!canvas || !units) return EventFlow::kContinue;
  canvas->call({"yview", "scroll", *units, "units"});
  return EventFlow::kBreak;
}

void VarnApp::reveal_focus() {
  const std::string focused = tk.call({"focus"}).text();
  if (focused.empty()) return;
  const std::optional<Widget> canvas = page_canvas_for(focused);
  if (!canvas) return;
  const std::string kind = tk.call({"winfo", "class", focused}).text();
  if (kind == "Canvas" || kind == "Frame" || kind == "TFrame") return;
  const auto number = [this](std::initializer_list<tk::Word> words) {
    return static_cast<int>(tk.call(words).to_int());
  };
  const int top = number({"winfo", "rooty", focused}) - number({"winfo", "rooty", *canvas});
  const int units =
      reveal_units(top, number({"winfo", "height", focused}), number({"winfo", "height", *canvas}));
  if (units != 0) canvas->call({"yview", "scroll", units, "units"});
}

void VarnApp::initialize_accessibility() {
  std::vector<std::string> pending{root.path()};
  while (!pending.empty()) {
    const Widget widget(tk, pending.back());
    pending.pop_back();
    if (tk.call({"winfo", "class", widget}).text() == "TLabel") {
      set_label_wrap(widget, kLabelWrapLength);
    }
    std::vector<std::string> children = tk.call({"winfo", "children", widget}).texts();
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  fit_sidebar();
  tk.bind_wheel(root.path(), [this](const tk::Event& e) { return scroll_page(e); });
  tk.bind(root.path(), "<KeyRelease-Tab>", [this](const tk::Event&) {
    reveal_focus();
    return EventFlow::kContinue;
  });
}

}  // namespace varn::ui
