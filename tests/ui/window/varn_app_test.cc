// The main window's shell under a real Tk in a virtual display: construction, navigation,
// disclosures, scrolling, focus reveal and text layout. Screenshots go to <build>/screenshots.
#include "ui/window/varn_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/null_desktop.h"
#include "support/temp_dir.h"
#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "ui/tk/look.h"
#include "ui/window/pages.h"
#include "ui/window/text_layout.h"

namespace varn::ui {
namespace {

using tk::List;
using tk::Widget;

class VarnAppTest : public test::TkTest {
 protected:
  VarnAppTest() : app(tk, &desktop, dir.path() / "Varnlo Settings.json") {}

  int number(std::initializer_list<tk::Word> words) {
    return static_cast<int>(tk.call(words).to_int());
  }
  std::string text(const Widget& w, const char* option = "-text") { return w.cget(option).text(); }
  std::string style_of(const Widget& w) { return text(w, "-style"); }
  std::string selected_page() {
    const std::string selected = tabs_select();
    for (const auto& [page, frame] : app.shell.page_frames) {
      if (frame.path() == selected) return std::string(page_title(page));
    }
    return "?";
  }
  std::string tabs_select() { return app.shell.tabs.call({"select"}).text(); }
  std::vector<std::string> selected_nav_buttons() {
    std::vector<std::string> selected;
    for (const auto& [page, button] : app.shell.nav_buttons) {
      if (style_of(button) == "Selected.Nav.TButton") selected.emplace_back(page_title(page));
    }
    return selected;
  }
  void resize(int width, int height) {
    tk.call({"wm", "geometry", app.root, std::to_string(width) + "x" + std::to_string(height)});
    pump_until([&] {
      return number({"winfo", "width", app.root}) == width &&
             number({"winfo", "height", app.root}) == height;
    });
    pump_for(50);
  }
  const Widget& canvas_of(std::string_view title) {
    return app.shell.page_canvases[page_index(kNotebookOrder, *page_named(title))];
  }
  // The fraction of the page's content above its visible part.
  double view_top(const Widget& canvas) {
    return canvas.call({"yview"}).elements().at(0).to_double();
  }
  // The content pixel at the top of the visible part.
  int top_pixel(const Widget& canvas) {
    return static_cast<int>(canvas.call({"canvasy", 0}).to_double());
  }
  // A page long enough to scroll: `count` entries one under the other.
  std::vector<Widget> fill_with_entries(std::string_view title, int count) {
    std::vector<Widget> entries;
    for (int i = 0; i < count; ++i) {
      Widget entry = app.shell.page(title).child("ttk::entry");
      tk.call({"pack", entry, "-fill", "x", "-pady", 4});
      entries.push_back(entry);
    }
    return entries;
  }
  // The widget's top and bottom relative to the top of its page's visible part.
  std::pair<int, int> place_in_view(const Widget& w, const Widget& canvas) {
    const int top = number({"winfo", "rooty", w}) - number({"winfo", "rooty", canvas});
    return {top, top + number({"winfo", "height", w})};
  }
  void generate(const Widget& w, const char* event, std::vector<tk::Word> fields = {}) {
    std::vector<tk::Word> words{"event", "generate", w, event};
    words.insert(words.end(), fields.begin(), fields.end());
    tk.call(words);
    tk.update();
  }
  void shoot(const std::string& name) {
    tk.update();
    test::write_png(test::screenshot(tk, app.root), name);
  }

  varn::testing::TempDir dir;
  NullDesktop desktop;
  VarnApp app;
};

TEST_F(VarnAppTest, BuildsTheShellInItsOrdersAndOpensOnTheUpdatesPage) {
  EXPECT_EQ(tk.call({"wm", "title", app.root}).text(), "Varnlo 1.19.22 - Free Market assistant");
  EXPECT_EQ(tk.call({"wm", "minsize", app.root}).text(), "820 640");

  // The notebook holds the pages in creation order; the sidebar lists them in its own order.
  std::vector<std::string> notebook;
  for (const std::string& frame : app.shell.tabs.call({"tabs"}).texts()) {
    notebook.push_back(app.shell.tabs.call({"tab", frame, "-text"}).text());
  }
  EXPECT_EQ(notebook, (std::vector<std::string>{"Clicker", "Store name", "Retry popup", "Shortcuts",
                                                "Pacing", "Updates"}));
  std::vector<std::string> sidebar;
  for (const std::string& button : tk.call({"pack", "slaves", app.shell.sidebar_content}).texts()) {
    sidebar.push_back(text(Widget(tk, button)));
  }
  EXPECT_EQ(sidebar,
            (std::vector<std::string>{"Home", "Name", "Retry", "Pacing", "Keys", "Updates"}));

  // The window opens on Updates, whose button alone is marked; the run buttons wait for the
  // update pump, the stop button does not.
  EXPECT_EQ(selected_page(), "Updates");
  EXPECT_EQ(selected_nav_buttons(), std::vector<std::string>{"Updates"});
  EXPECT_TRUE(app.shell.start_button.call({"instate", "disabled"}).to_bool());
  EXPECT_TRUE(app.shell.reopen_button.call({"instate", "disabled"}).to_bool());
  EXPECT_FALSE(app.shell.stop_button.call({"instate", "disabled"}).to_bool());

  // Three badges, permit, name and retry, drawn once at the end of construction: nothing is
  // captured yet, and dialogs are confirmed with Enter.
  std::vector<std::string> badge_keys;
  std::vector<std::string> badge_texts;
  for (const auto& [key, badge] : app.shell.capture_badges) {
    badge_keys.push_back(key);
    badge_texts.push_back(text(badge));
    EXPECT_EQ(style_of(badge), "Missing.TLabel");
  }
  EXPECT_EQ(badge_keys, (std::vector<std::string>{"permit", "name", "retry"}));
  EXPECT_EQ(badge_texts,
            (std::vector<std::string>{"Permit: Not captured", "Store name: Not captured (0/1)",
                                      "Retry popup: Not captured (0/1)"}));
  EXPECT_EQ(app.shell.hint.get(), "Stopped");
  EXPECT_EQ(app.shell.metric.get(), "0 clicks sent");
  EXPECT_EQ(app.updates.last_stop_hint.get(), "Last stop: no recorded stop yet.");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // building the window wrote no file

  // Labels everywhere wrap at 530 after the accessibility pass, the status line included (made
  // with 660); pages are not laid out while their canvas has not been shown.
  for (const auto& [key, badge] : app.shell.capture_badges)
    EXPECT_EQ(text(badge, "-wraplength"), "530");
  EXPECT_EQ(text(canvas_of("Updates"), "-scrollregion"), "");
  test::show(tk, app.root);
  EXPECT_EQ(number({"winfo", "width", app.root}), 980);
  EXPECT_EQ(number({"winfo", "height", app.root}), 820);  // a 1080-pixel screen
  EXPECT_NE(text(canvas_of("Updates"), "-scrollregion"), "");

  // No tab strip: the page starts where the notebook does.
  const Widget& updates = app.shell.page_frames.at(Page::kUpdates);
  EXPECT_LE(number({"winfo", "rooty", updates}) - number({"winfo", "rooty", app.shell.tabs}), 2);
  // Every sidebar button shows whole.
  for (const auto& [page, button] : app.shell.nav_buttons) {
    EXPECT_GE(number({"winfo", "width", button}), number({"winfo", "reqwidth", button}))
        << page_title(page);
  }
}

TEST_F(VarnAppTest, CtrlDigitsFollowTheSidebarOrderWhereverTheFocusIs) {
  test::show(tk, app.root);
  tk.call({"focus", "-force", app.shell.stop_button});
  tk.update();
  for (int n = 1; n <= 6; ++n) {
    const std::string expected(page_title(kSidebarOrder[n - 1]));
    SCOPED_TRACE(n);
    generate(app.shell.stop_button, ("<Control-Key-" + std::to_string(n) + ">").c_str());
    EXPECT_EQ(selected_page(), expected);  // 4 is Pacing and 5 Shortcuts, against the notebook
    EXPECT_EQ(selected_nav_buttons(), std::vector<std::string>{expected});
  }

  // In an entry, Ctrl+1 changes the page and leaves the entry's text alone.
  const Widget entry = app.shell.page("Store name").child("ttk::entry");
  tk.call({"pack", entry});
  entry.call({"insert", 0, "Varn Shop"});
  app.navigate("Store name");
  tk.call({"focus", "-force", entry});
  tk.update();
  generate(entry, "<Control-Key-1>");
  EXPECT_EQ(selected_page(), "Clicker");
  EXPECT_EQ(entry.call({"get"}).text(), "Varn Shop");
}

TEST_F(VarnAppTest, ExactlyOneNavigationButtonIsSelectedAfterAnyNavigation) {
  app.shell.nav_buttons.at(Page::kShortcuts).call({"invoke"});
  EXPECT_EQ(selected_page(), "Shortcuts");
  EXPECT_EQ(selected_nav_buttons(), std::vector<std::string>{"Shortcuts"});
  app.shell.nav_buttons.at(Page::kPacing).call({"invoke"});
  EXPECT_EQ(app.navigate("Pacing"), tk::EventFlow::kBreak);  // again: no change
  EXPECT_EQ(selected_page(), "Pacing");
  EXPECT_EQ(selected_nav_buttons(), std::vector<std::string>{"Pacing"});
  // A sidebar label is no page title: refused before anything changes.
  EXPECT_THROW(app.navigate("Keys"), std::out_of_range);
  EXPECT_EQ(selected_page(), "Pacing");
  EXPECT_EQ(selected_nav_buttons(), std::vector<std::string>{"Pacing"});
}

TEST_F(VarnAppTest, ADisclosureOpensAndClosesFromItsHeaderAndOpensFromCode) {
  const Widget& page = app.shell.page("Pacing");
  const Widget first = app.disclosures.disclosure(page, "Manual capture (optional)");
  const Widget second = app.disclosures.disclosure(page, "Manual capture (optional)");
  const Widget header = app.disclosures.disclosure_button(first);
  EXPECT_EQ(text(header), "+  Manual capture (optional)");
  EXPECT_FALSE(app.disclosures.disclosure_open(first));
  app.navigate("Pacing");
  test::show(tk, app.root);
  EXPECT_EQ(text(header), "+ Manual capture (optional)");  // as laid out: one blank

  header.call({"invoke"});
  tk.update();
  EXPECT_TRUE(app.disclosures.disclosure_open(first));
  EXPECT_FALSE(app.disclosures.disclosure_open(second));  // same title, its own section
  EXPECT_EQ(text(header), "- Manual capture (optional)");
  const std::string wrapper = tk.call({"winfo", "parent", first}).text();
  EXPECT_EQ(tk.call({"pack", "slaves", wrapper}).texts(),
            (std::vector<std::string>{header.path(), first.path()}));  // the body under its header

  header.call({"invoke"});
  tk.update();
  EXPECT_FALSE(app.disclosures.disclosure_open(first));
  EXPECT_EQ(text(header), "+ Manual capture (optional)");

  app.disclosures.reveal_details(first);
  app.disclosures.reveal_details(first);  // an open section stays where it is
  tk.update();
  EXPECT_TRUE(app.disclosures.disclosure_open(first));
  EXPECT_EQ(tk.call({"pack", "slaves", wrapper}).texts().size(), 2u);
  EXPECT_EQ(text(header).substr(0, 2), "- ");
}

TEST_F(VarnAppTest, AtTheMinimumSizeTheFooterStaysWholeAndThePageScrolls) {
  fill_with_entries("Clicker", 30);
  app.navigate("Clicker");
  test::show(tk, app.root);
  resize(820, 640);
  const std::string note = tk.call({"pack", "slaves", app.shell.footer}).texts().back();
  for (const Widget& w : {app.shell.footer, app.shell.start_button, app.shell.reopen_button,
                          app.shell.stop_button, Widget(tk, note)}) {
    SCOPED_TRACE(w.path());
    EXPECT_TRUE(tk.call({"winfo", "viewable", w}).to_bool());
    EXPECT_GE(number({"winfo", "height", w}), number({"winfo", "reqheight", w}));
    EXPECT_GE(number({"winfo", "width", w}), number({"winfo", "reqwidth", w}));
  }
  EXPECT_EQ(text(Widget(tk, note)),
            "Close & reopen releases the varn; it does not restore item listings or prices.");
  EXPECT_LE(
      number({"winfo", "rooty", app.shell.footer}) + number({"winfo", "height", app.shell.footer}),
      number({"winfo", "rooty", app.root}) + number({"winfo", "height", app.root}));
  // The page gave up the height: its content no longer fits and it scrolls.
  EXPECT_LT(canvas_of("Clicker").call({"yview"}).elements().at(1).to_double(), 1.0);
  shoot("window_minimum_size");
}

TEST_F(VarnAppTest, TheWheelScrollsThePageOrSidebarUnderThePointerOnly) {
  const std::vector<Widget> entries = fill_with_entries("Pacing", 40);
  app.navigate("Pacing");
  test::show(tk, app.root);
  const Widget& canvas = canvas_of("Pacing");
  ASSERT_EQ(top_pixel(canvas), 0);
  // One unit is a tenth of the visible height; Tk rounds each step to whole pixels.
  const int unit = number({"winfo", "height", canvas}) / 10;

  generate(entries[2], "<MouseWheel>", {"-delta", -120});
  EXPECT_NEAR(top_pixel(canvas), unit, 1);
  generate(entries[2], "<MouseWheel>", {"-delta", 0});  // no notch: nothing
  EXPECT_NEAR(top_pixel(canvas), unit, 1);
  generate(entries[2], "<MouseWheel>", {"-delta", -360});  // three notches at once
  EXPECT_NEAR(top_pixel(canvas), 4 * unit, 2);
  generate(entries[2], "<MouseWheel>", {"-delta", 30});  // a fine wheel still moves a unit
  EXPECT_NEAR(top_pixel(canvas), 3 * unit, 3);
  // X11 reports the wheel as buttons 4 (up) and 5 (down).
  generate(entries[2], "<ButtonPress-4>");
  generate(entries[2], "<ButtonRelease-4>");
  EXPECT_NEAR(top_pixel(canvas), 2 * unit, 3);
  generate(entries[2], "<ButtonPress-5>");
  generate(entries[2], "<ButtonRelease-5>");
  const int scrolled = top_pixel(canvas);
  EXPECT_NEAR(scrolled, 3 * unit, 3);

  // Outside the pages and the sidebar the wheel moves nothing.
  generate(app.shell.capture_badges.at("permit"), "<MouseWheel>", {"-delta", -120});
  generate(app.shell.stop_button, "<MouseWheel>", {"-delta", -120});
  EXPECT_EQ(top_pixel(canvas), scrolled);

  // The sidebar scrolls its own canvas once its buttons are taller than it.
  resize(820, 640);
  ASSERT_LT(app.shell.sidebar_canvas.call({"yview"}).elements().at(1).to_double(), 1.0);
  generate(app.shell.nav_buttons.at(Page::kHome), "<MouseWheel>", {"-delta", -120});
  EXPECT_GT(top_pixel(app.shell.sidebar_canvas), 0);
  EXPECT_EQ(top_pixel(canvas), scrolled);
}

TEST_F(VarnAppTest, TabBringsTheNewlyFocusedWidgetIntoView) {
  const std::vector<Widget> entries = fill_with_entries("Pacing", 40);
  const Widget frame =
      app.shell.page("Pacing").child("ttk::frame", {{"-takefocus", 1}, {"-height", 20}});
  tk.call({"pack", frame, "-fill", "x"});
  app.navigate("Pacing");
  test::show(tk, app.root);
  const Widget& canvas = canvas_of("Pacing");
  const int height = number({"winfo", "height", canvas});

  // The last entry wholly in view, and Tab onto the one below it.
  std::size_t last = 0;
  while (place_in_view(entries[last + 1], canvas).second <= height) ++last;
  tk.call({"focus", "-force", entries[last]});
  tk.update();
  generate(entries[last], "<KeyPress-Tab>");
  ASSERT_EQ(tk.call({"focus"}).text(), entries[last + 1].path());
  generate(entries[last + 1], "<KeyRelease-Tab>");
  // The distance is counted in 16-pixel steps and scrolled in canvas units (a tenth of the view),
  // so on a long page the view passes the control; it moves down by at least one unit.
  EXPECT_GT(view_top(canvas), 0.0);

  // A focused widget above the view brings the view up to it.
  const double below = view_top(canvas);
  tk.call({"focus", "-force", entries[0]});
  generate(entries[0], "<KeyRelease-Tab>");
  EXPECT_LT(view_top(canvas), below);
  EXPECT_GE(place_in_view(entries[0], canvas).first, 0);

  // A frame is never scrolled to, even far out of view; a widget in view stays put.
  const double shown = view_top(canvas);
  tk.call({"focus", "-force", frame});
  generate(frame, "<KeyRelease-Tab>");
  EXPECT_EQ(view_top(canvas), shown);
  std::vector<Widget> candidates = entries;
  for (const auto& [key, input] : app.pacing.pacing_inputs) candidates.push_back(input);
  std::optional<Widget> in_view;
  for (const Widget& w : candidates) {
    const auto [top, bottom] = place_in_view(w, canvas);
    if (top >= 0 && bottom <= height) in_view = w;
  }
  ASSERT_TRUE(in_view);
  tk.call({"focus", "-force", *in_view});
  generate(*in_view, "<KeyRelease-Tab>");
  EXPECT_EQ(view_top(canvas), shown);
}

TEST_F(VarnAppTest, TextsRewrapWhenThePageNarrowsAndRejoinWhenItWidens) {
  app.navigate("Clicker");
  test::show(tk, app.root);
  const Widget& canvas = canvas_of("Clicker");
  const int wide = *page_width(number({"winfo", "width", canvas}));
  resize(820, 640);
  const int narrow = *page_width(number({"winfo", "width", canvas}));
  resize(980, 820);
  ASSERT_GT(wide, narrow);

  // A button text that fits the wide page but not the narrow one.
  const Widget& page = app.shell.page("Clicker");
  const Widget button = page.child("ttk::button");
  const Widget check = page.child("ttk::checkbutton");
  const Widget label = page.child("ttk::label", {{
                                                     "-text",
                                                     "A label",
                                                 },
                                                 {"-wraplength", 200}});
  const std::string font = app.shell.widget_font(button);
  std::string full = "Capture";
  for (int i = 0; app.shell.measure_text(font, full) <= wrap_limit(narrow, false); ++i) {
    full += i % 2 ? " the" : " button";
  }
  ASSERT_LT(app.shell.measure_text(font, full), wrap_limit(wide, true));
  button.configure({{"-text", full}});
  check.configure({{"-text", full}});
  for (const Widget& w : {button, check, label}) tk.call({"pack", w, "-anchor", "w"});
  pump_for(50);
  EXPECT_EQ(text(button), full);
  EXPECT_EQ(text(label, "-wraplength"), std::to_string(wide));

  resize(820, 640);
  const std::string wrapped = text(button);
  EXPECT_NE(wrapped.find('\n'), std::string::npos);
  for (const Widget& w : {button, check}) {
    const std::vector<std::string> lines = [&] {
      std::vector<std::string> out;
      std::string all = text(w), line;
      for (char c : all + "\n") {
        if (c == '\n') {
          out.push_back(line);
          line.clear();
        } else {
          line += c;
        }
      }
      return out;
    }();
    const int limit = wrap_limit(narrow, w == check);
    for (const std::string& line : lines)
      EXPECT_LE(app.shell.measure_text(font, line), limit) << line;
  }
  EXPECT_EQ(text(label, "-wraplength"), std::to_string(narrow));
  shoot("window_texts_narrow");

  resize(980, 820);
  EXPECT_EQ(text(button), full);
  EXPECT_EQ(text(check), full);

  // A text the owner sets while the page is narrow is kept, never reverted to the old one.
  resize(820, 640);
  button.configure({{"-text", "Start relisting loop (5s) · Ctrl+Alt+K"}});
  pump_for(50);
  resize(980, 820);
  EXPECT_EQ(text(button), "Start relisting loop (5s) · Ctrl+Alt+K");
}

TEST_F(VarnAppTest, WidgetFontsComeFromTheWidgetThenItsStyleThenTheDefault) {
  const Widget& page = app.shell.page("Clicker");
  EXPECT_EQ(app.shell.widget_font(app.shell.nav_buttons.at(Page::kHome)),
            tk.call({"ttk::style", "lookup", "Nav.TButton", "-font"}).text());
  EXPECT_EQ(app.shell.widget_font(app.shell.nav_buttons.at(Page::kHome)), "{Segoe UI} 9 bold");
  EXPECT_EQ(app.shell.widget_font(page.child("ttk::label")), "TkDefaultFont");  // own option, empty
  EXPECT_EQ(app.shell.widget_font(page.child("ttk::label", {{"-font", tk::font(22, true)}})),
            "{Segoe UI} 22 bold");
  EXPECT_EQ(app.shell.widget_font(page.child("ttk::button")),
            "{Segoe UI} 11");  // TButton, from "."
  EXPECT_EQ(
      app.shell.widget_font(page.child("ttk::checkbutton", {{"-style", "Visible.TCheckbutton"}})),
      tk.call({"ttk::style", "lookup", "Visible.TCheckbutton", "-font"}).text());
}

TEST_F(VarnAppTest, EveryPageIsShownAndDrawn) {
  test::show(tk, app.root);
  for (Page page : kNotebookOrder) {
    const std::string_view title = page_title(page);
    app.navigate(page);
    tk.update();
    const tk::RgbaImage shot = test::screenshot(tk, app.root);
    std::string name = "window_page_" + std::string(title);
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    test::write_png(shot, name);
    // The current page's sidebar button shows the highlight, the others the page colour.
    for (const auto& [button_page, button] : app.shell.nav_buttons) {
      const std::string_view button_title = page_title(button_page);
      const tk::RgbaImage area = test::crop_to(shot, tk, app.root, button);
      const tk::Rgba edge = area.at(3, area.height() / 2);
      const Rgb expected = tk::hex_rgb(button_title == title ? "#ffe2a7" : "#f6efd9");
      EXPECT_EQ((Rgb{edge.r, edge.g, edge.b}), expected) << title << " / " << button_title;
    }
  }
}

// Windows made and dropped on one interpreter, as a failed start or the render check does.
class VarnAppLifeTest : public test::TkTest {
 protected:
  std::vector<std::string> root_children() { return tk.call({"winfo", "children", "."}).texts(); }
  varn::testing::TempDir dir;
  NullDesktop desktop;
};

TEST_F(VarnAppLifeTest, AWindowThatIsGoneLeavesNoWidgetOrBindingThatCallsIt) {
  {
    VarnApp app(tk, &desktop, dir.path() / "Varnlo Settings.json");
    test::show(tk, tk.root());
  }
  EXPECT_TRUE(root_children().empty());
  // Under AddressSanitizer a callback into the dropped window would fail here.
  tk.call({"event", "generate", ".", "<Control-Key-4>"});
  tk.call({"event", "generate", ".", "<MouseWheel>", "-delta", -120});
  tk.update();
}

TEST_F(VarnAppLifeTest, AConstructionThatFailsPartWayLeavesNothingBehind) {
  tk.call({"rename", "ttk::notebook", "varn_notebook_away"});  // Tk refuses the page notebook
  EXPECT_THROW(VarnApp(tk, &desktop, dir.path() / "Varnlo Settings.json"), tk::TclError);
  tk.call({"rename", "varn_notebook_away", "ttk::notebook"});
  EXPECT_TRUE(root_children().empty());
  tk.call({"event", "generate", ".", "<Control-Key-1>"});
  tk.update();
}

}  // namespace
}  // namespace varn::ui
