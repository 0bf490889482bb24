// The usage examples of this layer's headers, compiled so that they stay true;
// scripts/check-examples holds each to its header's text. Nothing here runs.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tk/clipboard.h"
#include "ui/tk/icons.h"
#include "ui/tk/interp.h"
#include "ui/tk/look.h"
#include "ui/tk/message_box.h"
#include "ui/tk/obj.h"
#include "ui/tk/photo.h"
#include "ui/tk/pixels.h"
#include "ui/tk/style.h"
#include "ui/tk/tcl_error.h"
#include "ui/tk/timer.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/tk/word.h"

namespace varn::tk {
namespace {
// clang-format off

[[maybe_unused]] void clipboard_example(Interp& tk, const std::string& diagnostics_text) {
  // example: ui/tk/clipboard.h
  set_clipboard(tk, diagnostics_text);
  std::string pasted = clipboard_text(tk);
  // end example
}

[[maybe_unused]] void icons_example(Interp& tk, Style& style) {
  // example: ui/tk/icons.h
  Photo icon = navigation_icon(tk, "Pacing");          // 24 x 24, brown lines
  configure_visible_checkboxes(tk, style);             // style "Visible.TCheckbutton"
  // end example
}

[[maybe_unused]] void interp_example(const std::string& title,
                                     const std::function<void(const CallbackFailure&)>& report) {
  // example: ui/tk/interp.h
  tk::Interp tk;                                   // Tcl and Tk started; "." exists
  tk.call({"wm", "title", ".", title});            // one Tcl value per word, never a script
  tk.bind(".", "<Control-Key-1>", [&](const tk::Event&) { return tk::EventFlow::kBreak; });
  tk.replace_error_handler([&](const tk::CallbackFailure& f) { report(f); });  // callback errors
  tk.main_loop();
  // end example
}

[[maybe_unused]] void look_example(const Widget& page) {
  // example: ui/tk/look.h
  tk::Interp tk;
  tk::configure_window_look(tk);   // root background, "clam", every named style, check boxes
  page.child("ttk::button", {{"-style", "Primary.TButton"}, {"-text", "Start"}});
  // end example
}

[[maybe_unused]] void message_box_example(Interp& tk, const std::exception& error,
                                          std::vector<MessageBox>& shown) {
  // example: ui/tk/message_box.h
  tk.show_message_box({.title = "Varnlo setup", .message = error.what()});
  tk.replace_message_box([&](const MessageBox& box) { shown.push_back(box); });  // in a test
  // end example
}

[[maybe_unused]] void obj_example() {
  // example: ui/tk/obj.h
  Obj title = Obj::from_text("Varnlo → 😀");
  std::string back = title.text();  // the same UTF-8 bytes
  // end example
}

[[maybe_unused]] void photo_example(Interp& tk, const RgbaImage& pixels, const Widget& button) {
  // example: ui/tk/photo.h
  Photo icon(tk, 24, 24);             // transparent; Tk names it ("image3")
  icon.put(pixels);                   // one block: Tk_PhotoPutBlock
  button.configure({{"-image", icon}});
  // end example
}

[[maybe_unused]] void pixels_example() {
  // example: ui/tk/pixels.h
  RgbaImage dot(4, 4);                          // every pixel transparent
  dot.fill(1, 1, 3, 3, hex_rgb("#9a4014"));     // opaque 2 x 2 square; x2 and y2 excluded
  int count = dot.painted();                    // 4
  // end example
  static_cast<void>(count);
}

[[maybe_unused]] void style_example(Interp& tk) {
  // example: ui/tk/style.h
  Style style(tk);
  style.theme_use("clam");
  style.configure("TButton", {{"-padding", List{12, 8}}, {"-background", "#ead9b4"}});
  style.map("TButton", {{"-background", {{"active", "#f2c989"}}}});
  style.layout("Pages.TNotebook.Tab", {});   // the empty layout: nothing drawn, no space taken
  // end example
}

[[maybe_unused]] void tcl_error_example(Interp& tk) {
  // example: ui/tk/tcl_error.h
  try {
    tk.call({"nosuchcommand"});
  } catch (const TclError& e) {
    std::string message = e.what();     // invalid command name "nosuchcommand"
    std::string trace = e.error_info();  // Tcl's errorInfo
  }
  // end example
}

[[maybe_unused]] void timer_example(Interp& tk, const std::function<void()>& poll_once) {
  // example: ui/tk/timer.h
  TkScheduler timers(tk);
  ui::TimerId poll = timers.after(15, [&] { poll_once(); });
  timers.cancel(poll);
  // end example
}

[[maybe_unused]] void variable_example(Interp& tk, const Widget& entry,
                                       const std::function<void()>& schedule_save,
                                       const std::function<void()>& refresh_summary) {
  // example: ui/tk/variable.h
  StringVar store_name(tk, "Varn Shop");
  entry.configure({{"-textvariable", store_name}});
  store_name.on_write([&] { schedule_save(); });     // runs first on every write
  store_name.on_write([&] { refresh_summary(); });   // then this
  store_name.set("Other");   // both run, also when the value does not change
  // end example
}

[[maybe_unused]] void widget_example(Interp& tk, const std::function<void()>& start) {
  // example: ui/tk/widget.h
  Widget page = tk.root().child("ttk::frame", {{"-padding", 16}});      // ".frame1"
  Widget go = page.child("ttk::button", {{"-text", "Start"},
                                         {"-command", Command([&] { start(); })}});
  go.call({"state", List{"disabled"}});
  go.configure({{"-style", "Primary.TButton"}});
  std::string text = go.cget("-text").text();
  // end example
}

[[maybe_unused]] void word_example(Interp& tk, const StringVar& store_name,
                                   const std::function<void()>& close) {
  // example: ui/tk/word.h
  tk.call({"ttk::label", ".hint", "-text", store_name, "-padding", List{8, 5}});
  tk.call({"wm", "protocol", ".", "WM_DELETE_WINDOW", Command([&] { close(); })});
  // end example
}

// clang-format on
}  // namespace
}  // namespace varn::tk
