// The window's shell: the padded box every widget of the window lives in, the header band with
// the emblem, the status card (status line, counter line and the three capture badges), the
// scrollable sidebar with one button per page, the tab-less notebook with six scrollable pages,
// Ctrl+1..6, and (built after the pages) the footer with the run buttons. It also lays the pages
// out: texts wrapped to the page width, the wheel and Tab release scrolling the page that holds
// the widget, the accessibility pass.
//
//   Shell shell(tk, tk.root());                          // after the look, before the pages
//   tk::Widget pacing = shell.page(Page::kPacing);       // the content frame a page fills
//   shell.build_footer(arm, [&] { run_control.stop(); });
//   shell.navigate(Page::kPacing);
//
// Pages are canvases that scroll one padded content frame; a change of the frame's size re-wraps
// its texts to the page width, or inside a box to what the box leaves (layout_page), and renews
// its scroll region. The status card's badges and the run buttons are fitted to their rows the
// same way whenever a row or a badge changes size, so large display scales keep their texts
// whole. Everything runs on the thread that owns the interpreter; the shell must
// outlive every callback its widgets hold, so its destructor destroys them and drops its root
// bindings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/tk/interp.h"
#include "ui/tk/photo.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/controls.h"
#include "ui/window/pages.h"
#include "ui/window/registry.h"
#include "ui/window/text_layout.h"

namespace varn::ui {

// The wrap length every themed label gets from the accessibility pass.
inline constexpr int kLabelWrapLength = 530;
inline constexpr const char* kFooterNote =
    "Close & reopen releases the varn; it does not restore item listings or prices.";

class Shell {
 public:
  // Builds everything but the footer into `root`. Errors of Tk pass on; what was built is
  // destroyed again.
  Shell(tk::Interp& tk, const tk::Widget& root);
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell();

  // Destroys every widget of the window and drops the shell's root bindings; nothing of the
  // shell or the pages is called afterwards. The destructor does it too.
  void destroy() noexcept;

  // The footer, packed at the bottom of the box: "Start session (5s)" and "Close & reopen (5s)"
  // arm their actions through `arm`; "Stop session / cancel" runs `stop`.
  void build_footer(const ArmControl& arm, std::function<void()> stop);

  // --- Navigation ---

  // Shows `page` and marks its sidebar button; kBreak, so a key binding that returns it ends
  // Tk's handling of the key.
  tk::EventFlow navigate(Page page);
  // The same for a page title; std::out_of_range for a text that is no page title, before
  // anything changes.
  tk::EventFlow navigate(std::string_view title);
  // The content frame of the page, which the page's widgets go into.
  const tk::Widget& page(Page page) const { return page_contents.at(page); }
  // The same for a page title; std::out_of_range for a text that is no page title.
  const tk::Widget& page(std::string_view title) const;

  // --- Layout, scrolling and accessibility ---

  // Fits the page whose content frame is `content` to its viewport `canvas`: every themed label
  // wraps at the room its master leaves it (the page width for the content frame's own widgets,
  // less a box's padding and border and the columns or row it shares inside one), button and
  // check-button texts are broken into lines for that room, and the scroll region becomes the
  // bounding box of the canvas's items. Nothing while the canvas is narrower than 100 pixels.
  void layout_page(const tk::Widget& content, const tk::Widget& canvas);
  // Sets the sidebar shell's width from the widest navigation button.
  void fit_sidebar();
  // The font description a widget's text is measured in: its own -font option where it has one
  // (even when empty), else the font its style (or class) resolves to; TkDefaultFont for an empty
  // description. A description, not a font object: measuring with it creates no named font.
  std::string widget_font(const tk::Widget& widget);
  // The pixel width of `text` in the font `description`.
  int measure_text(std::string_view description, std::string_view text);
  // The page canvas or the sidebar canvas that is `path` or holds it; nullopt for a widget
  // outside both (the header, the status card, the footer, another toplevel).
  std::optional<tk::Widget> page_canvas_for(std::string_view path) const;
  // The wheel handler: scrolls the canvas holding the event's widget, kBreak when it did.
  tk::EventFlow scroll_page(const tk::Event& event);
  // The Tab-release handler: scrolls the canvas holding the focused widget until it is in view.
  void reveal_focus();
  // Every themed label under the root at 530, the sidebar fitted, the wheel and Tab release bound
  // on the root.
  void initialize_accessibility();

  tk::Interp& tk;
  tk::Widget root;

  // The status card's lines.
  tk::StringVar hint;
  tk::StringVar metric;
  Registry<tk::Widget> capture_badges;  // "permit", "name", "retry"

  tk::Widget box{tk, ""};
  tk::Widget workspace{tk, ""};
  tk::Widget sidebar_shell{tk, ""};
  tk::Widget sidebar_canvas{tk, ""};
  tk::Widget sidebar_content{tk, ""};
  std::string sidebar_item;  // the canvas item that shows sidebar_content
  tk::Widget tabs{tk, ""};
  Registry<tk::Widget, Page> page_frames;    // notebook order: the notebook's pages
  Registry<tk::Widget, Page> page_contents;  // notebook order: the content frames
  std::vector<tk::Widget> page_canvases;     // notebook order
  Registry<tk::Widget, Page> nav_buttons;    // sidebar order
  Registry<tk::Photo, Page> nav_icons;       // notebook order; keeps the images alive

  // The footer; empty paths until build_footer.
  tk::Widget footer{tk, ""};
  tk::Widget start_button{tk, ""};
  tk::Widget reopen_button{tk, ""};
  tk::Widget stop_button{tk, ""};

 private:
  void build();
  tk::Widget tab_page(Page page);
  // What one widget needs across in this layout pass (pixels): its width with its texts unbroken
  // and the narrowest its texts can be broken to, and for a text widget its class, its text's
  // span in the font it is measured in and what it draws around that text.
  struct Need {
    std::string kind;
    int natural = 0;
    int least = 0;
    std::string font;
    TextSpan span;
    int inset = 0;
    // The width it takes when its text is broken for a given room.
    std::function<int(int)> fitted;
  };
  // The widgets a master's geometry manager holds (the grid's, else the packer's, in packing
  // order) and how it holds each.
  struct Held {
    std::vector<std::string> paths;
    std::vector<Slot> slots;
  };
  // Fits `widget` to `room` pixels of width: a label wraps at it less its padding and border, a
  // button's text is broken to its line limit, and the widget's children share what it leaves
  // inside its padding and border.
  void visit_for_layout(const tk::Widget& widget, int room);
  // Each child of `master` with the room `inner` pixels leave it once the others its geometry
  // manager holds beside it (grid columns, pack rows) have their share.
  std::vector<std::pair<tk::Widget, int>> rooms_of_children(const tk::Widget& master, int inner);
  // Read once per pass, as the needs are.
  const Held& held_by(const tk::Widget& master);
  // Read once per pass: a neighbour's need is the same wherever the walk meets it.
  const Need& need_of(const tk::Widget& widget);
  // How `manager` ("grid" or "pack") holds `widget`: its columns, side and padx.
  Slot slot_of(std::string_view manager, const tk::Widget& widget);
  // The pixels a themed frame, label frame or label keeps inside its left and right edges; 0 for
  // any other class.
  int inner_margins(const tk::Widget& widget, std::string_view kind);
  // The font a themed label draws its text in: its own -font, else its style's (or class's).
  std::string drawn_font(const tk::Widget& widget);
  // The font the style of `widget` (or of its class `kind`, where it names none) resolves to;
  // empty where the style database names none.
  std::string style_font(const tk::Widget& widget, const std::string& kind);
  // Starts a layout pass of a page or of a shell row: what earlier passes read is read again.
  void begin_pass(bool shell_row);
  // Measures texts in the font `font`.
  MeasureText measurer(std::string font);
  void set_label_wrap(const tk::Widget& widget, int wrap_length);
  // The width of `text` in `font` once broken into lines of at most `limit` pixels.
  int broken_width(const std::string& font, std::string_view text, int limit);
  // The line limit a button's text is broken to in a given room: the page layout's for a page,
  // what the button leaves inside it for a run button.
  std::function<int(int)> line_limit(std::string_view kind, int inset) const;
  // Breaks the button's full text into lines of at most `limit` pixels where its words allow.
  void set_button_text(const tk::Widget& widget, const Need& need, int limit);
  // Fits the status card's badge row or the run-button row to its width, as a page fits a row:
  // badges wrap only where the row cannot hold them whole, and run-button texts are broken.
  void fit_shell_row(const tk::Widget& row);

  // The layout state of every button and check button a layout has visited, by path.
  std::unordered_map<std::string, WrappedText> wrap_states_;
  // The needs of the widgets the current pass has met, by path.
  std::unordered_map<std::string, Need> needs_;
  // What the geometry manager of each master the current pass has met holds, by path.
  std::unordered_map<std::string, Held> held_;
  // Whether the current pass fits a row of the status card or the footer rather than a page.
  bool in_shell_row_ = false;
  // Whether widgets of a class have a -font option (asked once per class).
  std::unordered_map<std::string, bool> font_option_;
};

}  // namespace varn::ui
