// The window's look: the order of the style calls, what Tk resolves for the named styles, and
// what real widgets show on the screen.
#include "ui/tk/look.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "ui/tk/icons.h"
#include "ui/tk/style.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"

namespace varn::tk {
namespace {

using test::crop_to;
using test::dominant_colour;

class LookTest : public test::TkTest {
 protected:
  Style style{tk};
};

TEST_F(LookTest, EveryCallInTableOrderBeforeAnyWidget) {
  std::vector<std::string> calls;
  // One command value, so that removing the traces names the same command.
  const Obj record =
      tk.call({"concat", Command([&](const Command::Args& args) { calls.push_back(args.at(0)); })});
  for (const char* command : {"ttk::style", ".", "image"}) {
    tk.call({"trace", "add", "execution", command, "enter", record});
  }
  configure_window_look(tk);
  for (const char* command : {"ttk::style", ".", "image"}) {
    tk.call({"trace", "remove", "execution", command, "enter", record});
  }

  std::vector<std::string> keys;
  for (const std::string& call : calls) {
    const std::vector<std::string> w = tk.call({"lrange", call, 0, 3}).texts();
    if (w[0] == "ttk::style") {
      const bool three = w[1] == "theme" || w[1] == "element";
      keys.push_back(w[1] + " " + w[2] + (three ? " " + w[3] : ""));
    } else {
      keys.push_back(w[0] + " " + w[1]);
    }
  }
  const std::vector<std::string> expected = {
      ". configure",
      "theme use clam",
      "configure .",
      "configure TNotebook",
      "configure TNotebook.Tab",
      "map TNotebook.Tab",
      "configure Card.TFrame",
      "configure Card.TLabel",
      "configure Muted.TLabel",
      "configure Captured.TLabel",
      "configure Missing.TLabel",
      "configure Optional.TLabel",
      "configure TButton",
      "map TButton",
      "configure Primary.TButton",
      "map Primary.TButton",
      "configure Stop.TButton",
      "configure TEntry",
      "configure TSpinbox",
      "configure TCombobox",
      "map TEntry",
      "map TSpinbox",
      "image create",
      "image create",
      "image create",
      "image create",
      "element create Varn.Indicator",
      "layout Visible.TCheckbutton",
      "configure Visible.TCheckbutton",
      "map Visible.TCheckbutton",
      "configure Shell.TFrame",
      "configure Brand.TLabel",
      "configure BrandMuted.TLabel",
      "configure Nav.TButton",
      "map Nav.TButton",
      "configure Selected.Nav.TButton",
      "configure Quiet.TButton",
      "configure Status.TFrame",
      "layout Pages.TNotebook.Tab",
  };
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(tk.call({"winfo", "children", "."}).texts().empty()) << "the look made a widget";
}

TEST_F(LookTest, StylesResolveAsTheTableSays) {
  configure_window_look(tk);
  struct Case {
    const char* style;
    const char* option;
    const char* state;
    const char* value;
  };
  const Case cases[] = {
      {"Stop.TButton", "-background", "active", "#f2c989"},  // the parent's map wins
      {"Stop.TButton", "-background", "", "#fbe4e8"},
      {"Stop.TButton", "-foreground", "active", "#a1253c"},
      {"Quiet.TButton", "-background", "active", "#f2c989"},
      {"Primary.TButton", "-background", "disabled", "#c9ad8d"},
      {"Primary.TButton", "-background", "active", "#963b0d"},
      {"Primary.TButton", "-foreground", "", "white"},
      {"Primary.TButton", "-font", "", "{Segoe UI} 11 bold"},
      {"TButton", "-focuscolor", "", "#854014"},
      {"Optional.TLabel", "-font", "", "{Segoe UI} 9"},
      {"Captured.TLabel", "-font", "", "{Segoe UI} 9 bold"},
      {"Missing.TLabel", "-font", "", "{Segoe UI} 9 bold"},
      {"Optional.TLabel", "-padding", "", "8 5"},
      {"Muted.TLabel", "-font", "", "{Segoe UI} 11"},  // from the root style
      {"Card.TLabel", "-foreground", "", "#493322"},
      {"Nav.TButton", "-background", "active", "#ffe2a7"},
      {"Selected.Nav.TButton", "-background", "", "#ffe2a7"},
      {"Selected.Nav.TButton", "-background", "active", "#ffe2a7"},
      {"Selected.Nav.TButton", "-foreground", "", "#854014"},
      {"Selected.Nav.TButton", "-foreground", "active", "#854014"},
      {"TEntry", "-bordercolor", "focus", "#b64b13"},
      {"TSpinbox", "-bordercolor", "focus", "#b64b13"},
      {"TNotebook.Tab", "-background", "selected", "#ffffff"},
      {"TNotebook.Tab", "-background", "", "#e8dcc0"},
      {"Visible.TCheckbutton", "-background", "selected active", "#ffe2a7"},
      {"Visible.TCheckbutton", "-background", "active", "#eee3c8"},
      {"Visible.TCheckbutton", "-background", "disabled selected", "#f6efd9"},
      {"Visible.TCheckbutton", "-background", "", "#ffffff"},
      {"Visible.TCheckbutton", "-foreground", "disabled", "#7a6d59"},
      {"Visible.TCheckbutton", "-font", "", "{Segoe UI} 10 bold"},
      {"Brand.TLabel", "-font", "", "{Segoe UI} 22 bold"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(style.lookup(c.style, c.option, c.state), c.value)
        << c.style << " " << c.option << " [" << c.state << "]";
  }
  EXPECT_NE(style.lookup("TCombobox", "-bordercolor", "focus"), "#b64b13");
  EXPECT_EQ(style.theme(), "clam");
  EXPECT_EQ(tk.root().cget("-background").text(), "#f6efd9");
  EXPECT_EQ(tk.call({"font", "actual", style.lookup("Optional.TLabel", "-font"), "-weight"}).text(),
            "normal");

  EXPECT_EQ(style.map_of("Primary.TButton", "-background"), "active #963b0d disabled #c9ad8d");
  EXPECT_EQ(style.map_of("Nav.TButton", "-foreground"), "active #854014");
  EXPECT_EQ(style.map_of("Selected.Nav.TButton", "-background"), "");  // none of its own
  EXPECT_EQ(style.layout_of("Pages.TNotebook.Tab"), "null -sticky nswe");
  EXPECT_EQ(style.layout_of("Visible.TCheckbutton"),
            "Checkbutton.padding -sticky nswe -children {Varn.Indicator -side left -sticky {} "
            "Checkbutton.focus -side left -sticky w -children {Checkbutton.label -sticky nswe}}");
  EXPECT_THAT(tk.call({"ttk::style", "element", "names"}).texts(),
              ::testing::AllOf(::testing::Contains("Varn.Indicator"),
                               ::testing::Not(::testing::Contains("null"))));
}

// A window of real widgets in the named styles, probed on screenshots.
class LookScreenTest : public LookTest {
 protected:
  void SetUp() override {
    configure_window_look(tk);
    panel = tk.root().child("ttk::frame", {{"-padding", 12}});
    tk.call({"pack", panel});
  }

  Widget add(std::string_view type, const Options& options, int row, int column) {
    const Widget w = panel.child(type, options);
    tk.call({"grid", w, "-row", row, "-column", column, "-padx", 6, "-pady", 6, "-sticky", "w"});
    return w;
  }

  // Shows the window with the pointer over `hover` (or over the panel's padding, away from every
  // widget but inside the window, which keeps the keyboard focus where the X server lets the
  // focus follow the pointer) and returns what the screen shows.
  RgbaImage shoot(const std::string& name, const Widget* hover = nullptr) {
    test::show(tk, tk.root());
    if (hover) {
      test::move_pointer(tk, *hover, 4, 4);
    } else {
      test::move_pointer(tk, panel, 1, 1);
    }
    const RgbaImage shot = test::screenshot(tk, tk.root());
    test::write_png(shot, name);
    return shot;
  }

  Widget panel{tk, "."};
};

TEST_F(LookScreenTest, ButtonsAndLabelsShowTheirColours) {
  const Widget stop = add("ttk::button", {{"-style", "Stop.TButton"}, {"-text", "Stop run"}}, 0, 0);
  const Widget primary =
      add("ttk::button", {{"-style", "Primary.TButton"}, {"-text", "Start"}}, 0, 1);
  primary.call({"state", List{"disabled"}});
  const Widget plain = add("ttk::button", {{"-text", "Capture permit"}}, 0, 2);
  const Widget nav = add("ttk::button", {{"-style", "Nav.TButton"}, {"-text", "Pacing"}}, 1, 0);
  const Widget selected =
      add("ttk::button", {{"-style", "Selected.Nav.TButton"}, {"-text", "Updates"}}, 1, 1);
  const Widget quiet =
      add("ttk::button", {{"-style", "Quiet.TButton"}, {"-text", "+  Details"}}, 1, 2);
  std::vector<Widget> badges;
  for (const char* s : {"Captured.TLabel", "Missing.TLabel", "Optional.TLabel"}) {
    badges.push_back(add("ttk::label", {{"-style", s}, {"-text", "Name field: Not needed"}}, 2,
                         int(badges.size())));
  }
  const Widget card =
      add("ttk::label", {{"-style", "Muted.TLabel"}, {"-text", "Muted card text"}}, 3, 0);
  const Widget brand = add("ttk::label", {{"-style", "Brand.TLabel"}, {"-text", "Varnlo"}}, 3, 1);
  const Widget entry = add("ttk::entry", {}, 3, 2);
  entry.call({"insert", 0, "Store name"});

  const RgbaImage rest = shoot("look_widgets");
  auto shown = [&](const RgbaImage& shot, const Widget& w) {
    return crop_to(shot, tk, tk.root(), w);
  };
  struct Probe {
    const Widget* widget;
    const char* background;
  };
  for (const Probe& p : {Probe{&stop, "#fbe4e8"},
                         {&primary, "#c9ad8d"},
                         {&plain, "#ead9b4"},
                         {&nav, "#f6efd9"},
                         {&selected, "#ffe2a7"},
                         {&quiet, "#f6efd9"},
                         {&badges[0], "#dcfce7"},
                         {&badges[1], "#fee2e2"},
                         {&badges[2], "#eee3c8"},
                         {&card, "#fffbef"},
                         {&brand, "#284b54"}}) {
    EXPECT_EQ(dominant_colour(shown(rest, *p.widget)), hex_rgb(p.background)) << p.widget->path();
  }
  EXPECT_EQ(dominant_colour(rest), hex_rgb("#f6efd9"));  // the root window and the frame
  EXPECT_GT(test::count_colour(shown(rest, stop), hex_rgb("#a1253c")), 0) << "Stop text";
  EXPECT_GT(test::count_colour(shown(rest, selected), hex_rgb("#854014")), 0);
  // The same text is bold in Captured and regular in Optional: bold covers more pixels.
  auto ink = [&](const Widget& w) {
    const RgbaImage area = shown(rest, w);
    const Rgb back = dominant_colour(area);
    return area.width() * area.height() - test::count_colour(area, back);
  };
  EXPECT_GT(ink(badges[0]), ink(badges[2]) * 11 / 10);

  // Under the pointer.
  struct Hover {
    const char* name;
    const Widget* widget;
    const char* background;
    const char* text;
  };
  for (const Hover& h : {Hover{"stop", &stop, "#f2c989", "#a1253c"},
                         {"quiet", &quiet, "#f2c989", nullptr},
                         {"plain", &plain, "#f2c989", nullptr},
                         {"nav", &nav, "#ffe2a7", "#854014"},
                         {"selected_nav", &selected, "#ffe2a7", "#854014"},
                         {"disabled_primary", &primary, "#c9ad8d", nullptr}}) {
    const RgbaImage area =
        shown(shoot(std::string("look_pointer_over_") + h.name, h.widget), *h.widget);
    EXPECT_EQ(dominant_colour(area), hex_rgb(h.background)) << h.name;
    if (h.text) {
      EXPECT_GT(test::count_colour(area, hex_rgb(h.text)), 0) << h.name;
    }
  }

  // An entry with the keyboard focus has the accent border.
  tk.call({"focus", "-force", entry});
  const RgbaImage focused = shown(shoot("look_entry_focus"), entry);
  EXPECT_EQ(focused.at(0, focused.height() / 2), (Rgba{0xb6, 0x4b, 0x13, 255}));
  EXPECT_EQ(dominant_colour(focused), hex_rgb("#fffdf6"));
}

TEST_F(LookScreenTest, PageNotebookDrawsNoTabs) {
  std::vector<Widget> books;
  for (const char* s : {"Pages.TNotebook", "TNotebook"}) {
    const Widget book = add("ttk::notebook", {{"-style", s}}, 0, int(books.size()));
    for (const char* title : {"Clicker", "Updates"}) {
      const Widget page =
          book.child("ttk::frame", {{"-width", 120}, {"-height", 60}, {"-style", "Card.TFrame"}});
      book.call({"add", page, "-text", title});
    }
    books.push_back(book);
  }
  const RgbaImage shot = shoot("look_page_notebook");
  const RgbaImage pages = crop_to(shot, tk, tk.root(), books[0]);
  const RgbaImage tabs = crop_to(shot, tk, tk.root(), books[1]);
  // The page notebook is no taller than its page; the other one has its tab strip on top.
  EXPECT_LE(pages.height(), 60 + 4);
  EXPECT_GT(tabs.height(), pages.height() + 10);
  EXPECT_EQ(test::count_colour(pages, hex_rgb("#e8dcc0")), 0);
  EXPECT_GT(test::count_colour(tabs, hex_rgb("#e8dcc0")), 0);
  EXPECT_GT(test::count_colour(tabs, hex_rgb("#ffffff")), 0);  // the selected tab
  // Switching pages still works: the program selects them.
  books[0].call({"select", 1});
  EXPECT_EQ(books[0].call({"index", "current"}).to_int(), 1);
}

// The four check-box states next to real buttons: each shows its indicator, pixel for pixel, on
// the background its state gives.
TEST_F(LookScreenTest, CheckBoxesShowTheirIndicators) {
  std::vector<std::unique_ptr<BoolVar>> vars;
  std::vector<Widget> boxes;
  struct State {
    const char* text;
    bool on, disabled;
    const char* background;
    bool selected_image, disabled_image;
  };
  const State states[] = {
      {"Off", false, false, "#ffffff", false, false},
      {"On", true, false, "#ffe2a7", true, false},
      {"Disabled off", false, true, "#f6efd9", false, true},
      {"Disabled on", true, true, "#f6efd9", true, true},
  };
  for (const State& s : states) {
    auto& var = vars.emplace_back(std::make_unique<BoolVar>(tk, s.on));
    const int row = int(boxes.size());
    boxes.push_back(
        add("ttk::checkbutton",
            {{"-style", "Visible.TCheckbutton"}, {"-text", s.text}, {"-variable", *var}}, row, 0));
    if (s.disabled) boxes.back().call({"state", List{"disabled"}});
    add("ttk::button", {{"-text", "Capture"}}, row, 1);
    add("ttk::button", {{"-style", "Primary.TButton"}, {"-text", "Start"}}, row, 2);
  }

  auto indicator_at = [](const RgbaImage& area, const Rgb& border) -> Point {
    for (int y = 0; y < area.height(); ++y) {
      for (int x = 0; x < area.width(); ++x) {
        const Rgba p = area.at(x, y);
        if (Rgb{p.r, p.g, p.b} == border) return {x - 1, y - 1};  // the border starts at (1, 1)
      }
    }
    return {-100, -100};
  };
  auto check = [&](const RgbaImage& shot, const Widget& box, const State& s, const char* back) {
    const RgbaImage area = crop_to(shot, tk, tk.root(), box);
    const RgbaImage image = checkbox_indicator_pixels(s.selected_image, s.disabled_image);
    const Point at = indicator_at(area, hex_rgb(s.disabled_image ? "#b0a087" : "#6b4c2f"));
    RgbaImage seen(26, 26);
    for (int y = 0; y < 26; ++y) {
      for (int x = 0; x < 26; ++x) seen.set(x, y, area.at(at.x + x, at.y + y));
    }
    EXPECT_EQ(seen, test::over(image, hex_rgb(back))) << s.text;
    EXPECT_EQ(at.x, 10) << s.text << ": padding 10 before the indicator";
    EXPECT_EQ(dominant_colour(area), hex_rgb(back)) << s.text;
  };

  const RgbaImage rest = shoot("check_boxes");
  for (std::size_t i = 0; i < boxes.size(); ++i)
    check(rest, boxes[i], states[i], states[i].background);
  EXPECT_GT(test::count_colour(crop_to(rest, tk, tk.root(), boxes[2]), hex_rgb("#7a6d59")), 0);
  EXPECT_GT(test::count_colour(crop_to(rest, tk, tk.root(), boxes[0]), hex_rgb("#493322")), 0);

  // Under the pointer: "selected" comes before "active", so an on box keeps its colour.
  check(shoot("check_box_off_under_pointer", &boxes[0]), boxes[0], states[0], "#eee3c8");
  check(shoot("check_box_on_under_pointer", &boxes[1]), boxes[1], states[1], "#ffe2a7");

  // Clicking a box writes its variable and switches the image.
  boxes[0].call({"invoke"});
  EXPECT_TRUE(vars[0]->get());
  check(shoot("check_box_clicked"), boxes[0], states[1], "#ffe2a7");
}

}  // namespace
}  // namespace varn::tk
