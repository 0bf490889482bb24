// How page texts are fitted to the page width. Labels get a wrap length and Tk breaks their lines;
// the texts of buttons and check buttons are broken here, word by word, with a width measure the
// caller supplies (on the window: the widget's font description measured by Tk).
//
//   std::optional<int> width = page_width(canvas_width);          // nullopt: too narrow, skip
//   int limit = wrap_limit(*width, /*check_button=*/false);
//   std::string shown = wrap_text("Start relisting loop (5s) · Ctrl+Alt+L", limit, measure);
//
//   WrappedText state;                                             // one per widget
//   const std::string& text = state.layout(widget_text, limit, measure);
//   if (text != widget_text) set_widget_text(text);
//
// Everything here is pure: no Tk, no display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varn::ui {

// The pixel width of a text in the font the widget draws it with.
using MeasureText = std::function<int(std::string_view)>;

// Below this viewport width (pixels) a page is not laid out at all: a canvas not shown yet reports
// a width of 1.
inline constexpr int kMinLayoutCanvasWidth = 100;

// The page width for a viewport `canvas_width` pixels wide: max(100, canvas_width - 36); nullopt
// while the viewport is narrower than 100 pixels.
std::optional<int> page_width(int canvas_width);

// The line limit of a button's text on a page `width` pixels wide: max(70, width - 36), or for a
// check button (whose indicator takes room) max(70, width - 58).
int wrap_limit(int width, bool check_button);

// `full` broken into lines no wider than `limit` pixels where the words allow. The text's own line
// breaks are kept (a blank line stays blank); within a paragraph words are split at runs of
// Unicode white space and rejoined with single spaces, a line taking the next word while the
// joined candidate measures at most `limit`. A word is never split: one wider than `limit` stands
// alone on its line. `measure` is called only for candidates that join a word to a non-empty line.
std::string wrap_text(std::string_view full, int limit, const MeasureText& measure);

// The layout state of one button or check button: the full text it is meant to show and the text
// the layout last gave it. A text that differs from the last layout's was set by the widget's
// owner meanwhile (a disclosure header turning from "+" to "-", a button label that names a new
// shortcut) and becomes the new full text, so the layout never reverts it; widening the page
// rejoins lines because every layout starts from the full text.
class WrappedText {
 public:
  // The text the widget should show, given the text it shows now. Remember the result; the
  // caller sets it on the widget when it differs from `shown`.
  const std::string& layout(std::string_view shown, int limit, const MeasureText& measure);

  bool laid_out() const { return laid_out_; }
  const std::string& full_text() const { return full_; }
  const std::string& wrapped_text() const { return wrapped_; }

 private:
  bool laid_out_ = false;
  std::string full_;
  std::string wrapped_;
};

}  // namespace varn::ui
