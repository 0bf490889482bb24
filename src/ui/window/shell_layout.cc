// The shell's layout of the pages: wrapping, fonts and their measures, the sidebar's width, the
// wheel and Tab-release scrolling, and the accessibility pass.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/tk/tcl_error.h"
#include "ui/window/scroll_steps.h"
#include "ui/window/shell.h"
#include "ui/window/window_geometry.h"

namespace varn::ui {

namespace {

using tk::EventFlow;
using tk::Widget;

// The path of the widget that holds `path` ("." holds ".a", ".a" holds ".a.b"); nullopt for the
// root or a text that is no widget path.
std::optional<std::string_view> parent_path(std::string_view path) {
  if (path.size() < 2 || path.front() != '.') return std::nullopt;
  const std::size_t dot = path.rfind('.');
  return dot == 0 ? std::string_view(".") : path.substr(0, dot);
}

}  // namespace

// --- Layout -----------------------------------------------------------------------------------

void Shell::layout_page(const Widget& content, const Widget& canvas) {
  const int canvas_width = static_cast<int>(tk.call({"winfo", "width", canvas}).to_int());
  const std::optional<int> width = page_width(canvas_width);
  if (!width) return;
  begin_pass(/*shell_row=*/false);
  // The page width leaves out the content frame's padding and what a plain label draws around
  // its text; its widgets share the page width and that inset.
  for (const auto& [child, room] : rooms_of_children(content, *width + kTextInset)) {
    visit_for_layout(child, room);
  }
  canvas.configure({{"-scrollregion", canvas.call({"bbox", "all"})}});
}

void Shell::fit_shell_row(const Widget& row) {
  const int inner = static_cast<int>(tk.call({"winfo", "width", row}).to_int());
  if (inner < kMinLayoutCanvasWidth) return;  // not shown yet: a new frame reports 1
  begin_pass(/*shell_row=*/true);
  for (const auto& [child, room] : rooms_of_children(row, inner)) {
    const Need& need = need_of(child);
    if (need.kind == "TLabel") {
      // A label outside the pages keeps its fixed wrap length while its row holds it whole.
      const bool whole = need.span.natural <= room - need.inset;
      set_label_wrap(child,
                     whole ? kLabelWrapLength
                           : std::min(kLabelWrapLength, label_wrap(room, need.inset, need.span)));
    } else if (need.kind == "TButton") {
      set_button_text(child, need, line_limit(need.kind, need.inset)(room));
    }
  }
}

void Shell::begin_pass(bool shell_row) {
  needs_.clear();
  held_.clear();
  in_shell_row_ = shell_row;
}

MeasureText Shell::measurer(std::string font) {
  return [this, font = std::move(font)](std::string_view text) { return measure_text(font, text); };
}

void Shell::set_label_wrap(const Widget& widget, int wrap_length) {
  // Setting the same length again would still make Tk recompute the label's geometry.
  if (widget.cget("-wraplength").text() != std::to_string(wrap_length)) {
    widget.configure({{"-wraplength", wrap_length}});
  }
}

void Shell::set_button_text(const Widget& widget, const Need& need, int limit) {
  const std::string shown = widget.cget("-text").text();
  const std::string& wrapped =
      wrap_states_[widget.path()].layout(shown, limit, measurer(need.font));
  if (wrapped != shown) widget.configure({{"-text", wrapped}});
}

void Shell::visit_for_layout(const Widget& widget, int room) {
  const Need& need = need_of(widget);
  if (need.kind == "TLabel") {
    set_label_wrap(widget, label_wrap(room, need.inset, need.span));
  } else if (need.kind == "TButton" || need.kind == "TCheckbutton") {
    set_button_text(widget, need, line_limit(need.kind, need.inset)(room));
  }
  for (const auto& [child, child_room] :
       rooms_of_children(widget, room - inner_margins(widget, need.kind))) {
    visit_for_layout(child, child_room);
  }
}

std::vector<std::pair<Widget, int>> Shell::rooms_of_children(const Widget& master, int inner) {
  std::vector<std::pair<Widget, int>> rooms;
  const std::vector<std::string> children = tk.call({"winfo", "children", master}).texts();
  if (children.empty()) return rooms;
  const Held& held = held_by(master);
  const std::vector<int> held_rooms = rooms_in_master(inner, held.slots);
  for (const std::string& child : children) {
    const auto at = std::find(held.paths.begin(), held.paths.end(), child);
    // A widget no manager of this master holds (a closed section's body) is still laid out, to
    // all of the room, so that it fits when it is shown.
    const int room = at == held.paths.end()
                         ? inner
                         : held_rooms[static_cast<std::size_t>(at - held.paths.begin())];
    rooms.emplace_back(Widget(tk, child), room);
  }
  return rooms;
}

const Shell::Held& Shell::held_by(const Widget& master) {
  if (const auto known = held_.find(master.path()); known != held_.end()) return known->second;
  Held held;
  held.paths = tk.call({"grid", "slaves", master}).texts();
  const char* manager = "grid";
  if (held.paths.empty()) {
    held.paths = tk.call({"pack", "slaves", master}).texts();
    manager = "pack";
  }
  held.slots.reserve(held.paths.size());
  for (const std::string& path : held.paths) {
    const Widget widget(tk, path);
    Slot slot = slot_of(manager, widget);
    const Need& need = need_of(widget);
    slot.natural = need.natural;
    slot.least = need.least;
    slot.fitted = need.fitted;
    held.slots.push_back(slot);
  }
  return held_.emplace(master.path(), std::move(held)).first->second;
}

const Shell::Need& Shell::need_of(const Widget& widget) {
  if (const auto known = needs_.find(widget.path()); known != needs_.end()) return known->second;
  Need need;
  need.kind = tk.call({"winfo", "class", widget}).text();
  if (need.kind == "TLabel") {
    // Tk breaks a label's lines itself: what it needs follows from its text as it stands, in the
    // font it draws with, and the padding and border around it.
    need.font = drawn_font(widget);
    std::string text = widget.cget("-text").text();
    need.span = text_span(text, measurer(need.font));
    need.inset = inner_margins(widget, need.kind);
    need.natural = need.inset + need.span.natural;
    need.least = need.inset + least_text_width(need.span);
    // Tk breaks a label's lines at its wrap length the way wrap_text does: greedily, at spaces.
    need.fitted = [this, font = need.font, text = std::move(text), inset = need.inset,
                   span = need.span](int width) {
      return inset + broken_width(font, text, label_wrap(width, inset, span));
    };
  } else if (need.kind == "TButton" || need.kind == "TCheckbutton") {
    // The layout breaks these texts itself: what they need follows from the full text, and the
    // widget's requested width less its text as shown is what it draws around the text.
    need.font = widget_font(widget);
    const std::string shown = widget.cget("-text").text();
    const auto state = wrap_states_.find(widget.path());
    const std::string full = single_spaced(
        state == wrap_states_.end() ? std::string_view(shown) : state->second.full_for(shown));
    need.span = text_span(full, measurer(need.font));
    need.inset = static_cast<int>(tk.call({"winfo", "reqwidth", widget}).to_int()) -
                 text_span(shown, measurer(need.font)).natural;
    need.natural = need.inset + need.span.natural;
    need.least =
        std::min(need.natural, need.inset + std::max(need.span.widest_word, kMinLineLimit));
    need.fitted = [this, font = need.font, full, inset = need.inset,
                   limit = line_limit(need.kind, need.inset)](int width) {
      return inset + broken_width(font, full, limit(width));
    };
  } else if (need.kind == "TFrame" || need.kind == "TLabelframe") {
    need.natural = inner_margins(widget, need.kind) + natural_in_master(held_by(widget).slots);
    need.least = need.natural;
  } else {
    need.natural = static_cast<int>(tk.call({"winfo", "reqwidth", widget}).to_int());
    need.least = need.natural;
  }
  return needs_.emplace(widget.path(), std::move(need)).first->second;
}

int Shell::broken_width(const std::string& font, std::string_view text, int limit) {
  const MeasureText measure = measurer(font);
  return text_span(wrap_text(text, limit, measure), measure).natural;
}

std::function<int(int)> Shell::line_limit(std::string_view kind, int inset) const {
  // A page keeps the page layout's limits; a run button's text takes all its button leaves it.
  if (in_shell_row_) return [inset](int room) { return room - inset; };
  const bool check_button = kind == "TCheckbutton";
  return
      [check_button](int room) { return wrap_limit(text_width(room - kTextInset), check_button); };
}

Slot Shell::slot_of(std::string_view manager, const Widget& widget) {
  Slot slot;
  slot.manager = manager == "grid" ? Slot::Manager::kGrid : Slot::Manager::kPack;
  const std::vector<tk::Obj> info = tk.call({manager, "info", widget}).elements();
  const auto lengths = [](const tk::Obj& value) {
    std::vector<int> out;
    for (const tk::Obj& length : value.elements()) out.push_back(static_cast<int>(length.to_int()));
    return out;
  };
  for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
    const std::string key = info[i].text();
    const tk::Obj& value = info[i + 1];
    if (key == "-padx") {
      slot.margin += padx_width(lengths(value));
    } else if (key == "-ipadx") {
      slot.margin += 2 * static_cast<int>(value.to_int());
    } else if (key == "-column") {
      slot.column = static_cast<int>(value.to_int());
    } else if (key == "-columnspan") {
      slot.columnspan = static_cast<int>(value.to_int());
    } else if (key == "-side") {
      slot.beside = value.text() == "left" || value.text() == "right";
    }
  }
  return slot;
}

int Shell::inner_margins(const Widget& widget, std::string_view kind) {
  // What ttk keeps inside a widget's edges: its -padding and its border on both sides. A frame
  // reads both from its own options only; a label frame and a label fall back on their style,
  // and on the theme's border of 2 where neither names one.
  const bool styled = kind == "TLabelframe" || kind == "TLabel";
  if (!styled && kind != "TFrame") return 0;
  std::string style;
  if (styled) {
    style = widget.cget("-style").text();
    if (style.empty()) style = std::string(kind);
  }
  const auto option = [&](const char* name) {
    tk::Obj value = widget.cget(name);
    if (styled && value.text().empty()) value = tk.call({"ttk::style", "lookup", style, name});
    return value;
  };
  const auto pixels = [&](const tk::Obj& length) {
    return static_cast<int>(tk.call({"winfo", "pixels", widget, length}).to_int());
  };
  std::vector<int> padding;
  for (const tk::Obj& length : option("-padding").elements()) padding.push_back(pixels(length));
  const tk::Obj border = option("-borderwidth");
  const int border_width = border.text().empty() ? (styled ? 2 : 0) : pixels(border);
  return padding_width(padding) + 2 * border_width;
}

std::string Shell::drawn_font(const Widget& widget) {
  std::string description = widget.cget("-font").text();
  if (description.empty())
    description = style_font(widget, tk.call({"winfo", "class", widget}).text());
  return description.empty() ? "TkDefaultFont" : description;
}

std::string Shell::style_font(const Widget& widget, const std::string& kind) {
  std::string style;
  try {
    style = widget.cget("-style").text();
  } catch (const tk::TclError&) {
    // A classic Tk widget has no style: its class names the style lookup.
  }
  if (style.empty()) style = kind;
  return tk.call({"ttk::style", "lookup", style, "-font"}).text();
}

std::string Shell::widget_font(const Widget& widget) {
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
  const std::string description =
      known->second ? widget.cget("-font").text() : style_font(widget, kind);
  return description.empty() ? "TkDefaultFont" : description;
}

int Shell::measure_text(std::string_view description, std::string_view text) {
  return static_cast<int>(tk.call({"font", "measure", description, text}).to_int());
}

void Shell::fit_sidebar() {
  tk.update_idletasks();
  std::vector<int> needs;
  for (const auto& [page, button] : nav_buttons) {
    const int requested = static_cast<int>(tk.call({"winfo", "reqwidth", button}).to_int());
    const int text_width = measure_text(widget_font(button), button.cget("-text").text());
    needs.push_back(nav_button_need(requested, text_width));
  }
  sidebar_shell.configure({{"-width", sidebar_shell_width(needs)}});
}

// --- Scrolling --------------------------------------------------------------------------------

std::optional<Widget> Shell::page_canvas_for(std::string_view path) const {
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

EventFlow Shell::scroll_page(const tk::Event& event) {
  const std::optional<Widget> canvas = page_canvas_for(event.widget);
  const std::optional<int> units = wheel_units(event.delta);
  if (!canvas || !units) return EventFlow::kContinue;
  canvas->call({"yview", "scroll", *units, "units"});
  return EventFlow::kBreak;
}

void Shell::reveal_focus() {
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

void Shell::initialize_accessibility() {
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
