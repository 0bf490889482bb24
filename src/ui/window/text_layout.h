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
// A widget inside a box or in a row with others is fitted to the room its master leaves it, not
// to the whole page width: a label frame with padding 12 and a border of 2 keeps 28 pixels of its
// own, and a label in a grid column beside an entry gets what the entry's column leaves. What a
// widget gets depends only on that room and on what its neighbours need with their texts
// unbroken, never on how they were broken last, so a second layout at the same room changes
// nothing; texts that together need more than their row share it.
//
//   const int inner = room - padding_width({12}) - 2 * 2;          // padding 12, border 2
//   const std::vector<Slot> row{
//       {.manager = Slot::Manager::kGrid, .column = 0, .natural = 180, .least = 90},  // a label
//       {.manager = Slot::Manager::kGrid, .column = 1, .margin = 24, .natural = 178,
//        .least = 178}};                                           // an entry, padx 12
//   const std::vector<int> rooms = rooms_in_master(inner, row);    // rooms[0]: inner - 202
//   int wrap = label_wrap(rooms[0], kTextInset, text_span("Quantity", measure));
//
// Everything here is pure: no Tk, no display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varn::ui {

// The pixel width of a text in the font the widget draws it with.
using MeasureText = std::function<int(std::string_view)>;

// Below this viewport width (pixels) a page is not laid out at all: a canvas not shown yet reports
// a width of 1.
inline constexpr int kMinLayoutCanvasWidth = 100;
// No text is fitted to fewer pixels than this, however little room its page or its master leave.
inline constexpr int kMinTextWidth = 100;
// No button's line limit is below this many pixels.
inline constexpr int kMinLineLimit = 70;

// The page width for a viewport `canvas_width` pixels wide: max(100, canvas_width - 36); nullopt
// while the viewport is narrower than 100 pixels. The 36 are the content frame's padding of 16 on
// either side and the 4 pixels a label draws around its wrapped lines, so a label wrapped at the
// page width just fits inside the content frame's padding.
std::optional<int> page_width(int canvas_width);

// The width a text is fitted to in `room` pixels: max(100, room). A label's wrap length; a
// button's line limit is wrap_limit of it.
int text_width(int room);

// The line limit of a button's text on a page `width` pixels wide: max(70, width - 36), or for a
// check button (whose indicator takes room) max(70, width - 58).
int wrap_limit(int width, bool check_button);

// `full` broken into lines no wider than `limit` pixels where the words allow. The text's own line
// breaks are kept (a blank line stays blank); within a paragraph words are split at runs of
// Unicode white space and rejoined with single spaces, a line taking the next word while the
// joined candidate measures at most `limit`. A word is never split: one wider than `limit` stands
// alone on its line. `measure` is called only for candidates that join a word to a non-empty line.
std::string wrap_text(std::string_view full, int limit, const MeasureText& measure);

// Left plus right of a ttk -padding list (left, top, right, bottom, in pixels; right defaults to
// left): what a frame's padding takes from the width inside it. An empty list takes nothing.
int padding_width(const std::vector<int>& padding);

// Both sides of a geometry manager's -padx (one length for both sides, or the left and the right
// one, in pixels).
int padx_width(const std::vector<int>& padx);

// What a plain themed label draws around its text on either side together (the theme's border
// of 2 on each side), in pixels. The page width already leaves it out.
inline constexpr int kTextInset = 4;

// How wide one text is (pixels) in the font it is drawn in: its widest line as it stands, and its
// widest word, the narrowest it can be broken to without splitting a word.
struct TextSpan {
  int natural = 0;
  int widest_word = 0;
};

// The span of `text`: lines at its own line breaks, words at runs of Unicode white space.
TextSpan text_span(std::string_view text, const MeasureText& measure);

// `full` with its words rejoined by single spaces within each of its own lines: what a button
// shows where nothing needs breaking.
std::string single_spaced(std::string_view full);

// The narrowest a text of span `span` is fitted to: never below its widest word, and never below
// kMinTextWidth unless the whole text is narrower than that (then it is never broken).
int least_text_width(const TextSpan& span);

// The wrap length of a label that may take `room` pixels and draws `inset` pixels around its text
// (its padding and its border): text_width(room - inset), and never less than the text's widest
// word, which Tk would otherwise split.
int label_wrap(int room, int inset, const TextSpan& span);

// How a geometry manager holds one widget in its master, as far as widths go.
struct Slot {
  enum class Manager { kGrid, kPack, kOther };
  Manager manager = Manager::kOther;
  int column = 0;       // grid: the first column it takes
  int columnspan = 1;   // grid: how many columns it takes
  bool beside = false;  // pack: -side left or right, so it shares its row with the others beside
  int margin = 0;       // padx_width of its -padx plus twice its -ipadx
  int natural = 0;      // the width it asks for with its texts unbroken (pixels), margin excluded
  int least = 0;        // the narrowest its texts can be broken to; `natural` where none can
  // The width it takes when its texts are broken for `width` pixels (no more than `width` but
  // for a word wider than that), margin excluded; empty: all of `width`.
  std::function<int(int)> fitted = {};
};

// What one item of a shared row needs: at least `least` pixels, `natural` with its texts
// unbroken, and `fitted`, the width it takes when broken for a given width (empty: all of it).
struct RowNeed {
  int least = 0;
  int natural = 0;
  std::function<int(int)> fitted = {};
};

// The widths that items whose needs are (least, natural) pairs take from `room` pixels: each its
// natural width where all of them fit; else the room is shared out, every item getting at least
// its least width and none more than its natural one, the narrower ones whole and the rest
// evenly (the odd pixels to the first); each its least width where even those do not fit.
std::vector<int> share_room(int room, const std::vector<std::pair<int, int>>& needs);

// share_room, then, where the items that must break leave room unused once broken (a text
// broken for 230 pixels may take only 150), the one that needs the least more to stand whole
// gets its natural width and the others share again, for as long as one more fits. The widths
// still add up to at most `room`, so every item fits whatever its texts are broken to.
std::vector<int> share_room(int room, const std::vector<RowNeed>& needs);

// The width each widget of `slots` may take, its margin given, in a master that has `inner`
// pixels inside its padding and border; `slots` holds every widget that master's manager holds
// (for pack in packing order). The widgets that share a row, the columns of a grid (each as
// wide as the widest widget, margin included, that sits in that column alone; one that spans
// columns widens none) or the widgets packed beside, take their widths by share_room; a widget
// then gets all of `inner` but what the others of its row take:
// - grid: less every column it does not span;
// - pack: for one packed beside, less every other one packed beside; for one packed at the top
//   or the bottom, less those packed beside before it;
// - other managers (place, none): all of `inner`.
// Below zero where the others take everything; text_width floors what a text gets.
std::vector<int> rooms_in_master(int inner, const std::vector<Slot>& slots);

// The width a master asks for with every text of its widgets unbroken, inside its padding and
// border: what the packer or the grid would ask for from the slots' natural widths.
int natural_in_master(const std::vector<Slot>& slots);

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

  // The full text a layout would start from while the widget shows `shown`.
  std::string_view full_for(std::string_view shown) const {
    return laid_out_ && shown == wrapped_ ? std::string_view(full_) : shown;
  }

  bool laid_out() const { return laid_out_; }
  const std::string& full_text() const { return full_; }
  const std::string& wrapped_text() const { return wrapped_; }

 private:
  bool laid_out_ = false;
  std::string full_;
  std::string wrapped_;
};

}  // namespace varn::ui
