// VarnApp, the main window: the construction of the whole window on the Tk layer and the frame
// every page lives in. Construction runs, in this order: the collaborators, settings reads and
// run state (AppCore) and the Tk variables seeded from them; the title, size and minimum size;
// the look (styles); the shell (header band with the emblem, status card with the three capture
// badges, the scrollable sidebar, the tab-less notebook with six scrollable pages, Ctrl+1..6); the
// pickup re-check and the stored pacing read; the footer with the run buttons (built last, packed
// at the bottom); the accessibility pass; the first page.
//
//   tk::Interp tk;
//   VarnApp app(tk);                                 // the real desktop, the program's settings
//   tk::Widget pacing = app.page("Pacing");          // the content frame a page fills
//   pacing.child("ttk::label", {{"-text", "Pacing settings"}});
//   app.navigate("Pacing");
//   tk.main_loop();
//
// Pages are canvases that scroll one padded content frame; a change of the frame's size re-wraps
// its texts to the page width (layout_page) and renews its scroll region. Everything runs on the
// thread that owns the interpreter.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/break_config.h"
#include "ui/tk/interp.h"
#include "ui/tk/photo.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/app_core.h"
#include "ui/window/registry.h"
#include "ui/window/text_layout.h"

namespace varn::ui {

// The wrap length every themed label gets from the accessibility pass.
inline constexpr int kLabelWrapLength = 530;
inline constexpr const char* kFooterNote =
    "Close & reopen releases the varn; it does not restore item listings or prices.";

class VarnApp {
 public:
  // `desktop` (not null) replaces the real desktop and must outlive the window; `settings_path`
  // decides where every settings file lies. Errors of the collaborators and of Tk pass on.
  explicit VarnApp(tk::Interp& tk, DesktopApi* desktop = nullptr,
                   const std::optional<std::filesystem::path>& settings_path = std::nullopt,
                   AppServices services = AppServices::defaults());
  VarnApp(const VarnApp&) = delete;
  VarnApp& operator=(const VarnApp&) = delete;
  ~VarnApp();

  // --- Navigation and disclosures ---

  // Shows the page titled `title` and marks its sidebar button; kBreak, so a key binding that
  // returns it ends Tk's handling of the key. std::out_of_range for a text that is no page title,
  // before anything changes.
  tk::EventFlow navigate(std::string_view title);

  // A collapsible section at the end of `parent`'s packing order, closed: a header button
  // "+  " + title (style Quiet.TButton) that opens and closes the returned body frame.
  tk::Widget disclosure(const tk::Widget& parent, std::string_view title);
  // Opens a section made by disclosure (an open one stays where it is) and sets its "-" header.
  void reveal_details(const tk::Widget& body);
  // Whether the section's body is shown (managed by the packer).
  bool disclosure_open(const tk::Widget& body) const;
  const tk::Widget& disclosure_button(const tk::Widget& body) const;

  // --- Layout, scrolling and accessibility ---

  // Fits the page whose content frame is `content` to its viewport `canvas`: every themed label
  // wraps at the page width, button and check-button texts are broken into lines, and the
  // scroll region becomes the bounding box of the canvas's items. Nothing while the canvas is
  // narrower than 100 pixels.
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
  // Every themed label at 530, the sidebar fitted, the wheel and Tab release bound on the root.
  void initialize_accessibility();

  // --- The shell's registries ---

  // The content frame of the page titled `title`, which the page's widgets go into.
  const tk::Widget& page(std::string_view title) const { return page_contents.at(title); }

  // The footer's run commands. `arm` and `stop` are the setup flows' and run control's: until
  // they set arm_action and stop_action, pressing the buttons does nothing.
  void arm(const std::string& action);
  void stop();
  std::function<void(const std::string& action)> arm_action;
  std::function<void()> stop_action;

  tk::Interp& tk;
  tk::Widget root;
  AppCore core;

  // Variables made from what construction read.
  tk::StringVar loop_quantity;
  tk::StringVar loop_price;
  tk::BoolVar loop_confirm;
  tk::StringVar loop_hint;
  tk::StringVar pickup_shortcut;
  tk::StringVar pickup_rate;
  tk::StringVar chat_shortcut;
  tk::StringVar chat_interval;
  tk::BoolVar confirm_enter;
  tk::BoolVar close_escape;
  // The status card's lines and the Updates page's last stop.
  tk::StringVar hint;
  tk::StringVar metric;
  tk::StringVar last_stop_hint;
  // The Shortcuts page shows it; the pickup re-check fills it.
  tk::StringVar pickup_warning;
  // Seeds the Pacing page.
  BreakConfig stored_breaks;

  // The shell.
  Registry<tk::Widget> capture_badges;   // "permit", "name", "retry"
  Registry<tk::Widget> capture_details;  // filled by the pages
  std::vector<tk::Widget> mouse_capture_buttons;
  tk::Widget box{tk, ""};
  tk::Widget workspace{tk, ""};
  tk::Widget sidebar_shell{tk, ""};
  tk::Widget sidebar_canvas{tk, ""};
  tk::Widget sidebar_content{tk, ""};
  std::string sidebar_item;  // the canvas item that shows sidebar_content
  tk::Widget tabs{tk, ""};
  Registry<tk::Widget> page_frames;    // notebook order: the notebook's pages
  Registry<tk::Widget> page_contents;  // notebook order: the content frames
  std::vector<tk::Widget> page_canvases;
  Registry<tk::Widget> nav_buttons;  // sidebar order
  Registry<tk::Photo> nav_icons;     // notebook order; keeps the images alive
  tk::Widget footer{tk, ""};
  tk::Widget start_button{tk, ""};
  tk::Widget reopen_button{tk, ""};
  tk::Widget stop_button{tk, ""};

 private:
  struct Disclosure {
    tk::Widget header;
    std::string title;
  };

  // Destroys the window's widgets and drops its root bindings.
  void teardown() noexcept;
  void build_shell();
  tk::Widget tab_page(std::string_view title);
  void build_footer();
  void visit_for_layout(const tk::Widget& widget, int width);
  void set_label_wrap(const tk::Widget& widget, int wrap_length);
  void toggle(const std::string& body_path);

  std::unordered_map<std::string, Disclosure> disclosures_;
  // The layout state of every button and check button a layout has visited, by path.
  std::unordered_map<std::string, WrappedText> wrap_states_;
  // Whether widgets of a class have a -font option (asked once per class).
  std::unordered_map<std::string, bool> font_option_;
};

}  // namespace varn::ui
