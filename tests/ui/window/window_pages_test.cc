// The six pages under a real Tk in a virtual display: their widgets, texts and variables in
// order, the enabling rules, every control reaching its operation, the settings traces, the
// timers, the close handler, a picture of each page with its sections open, and every widget
// fitted inside its page and its boxes at the smallest and the default window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "desktop/null_desktop.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/update_fakes.h"
#include "support/ui/tk/screenshot.h"
#include "support/ui/tk/tk_test.h"
#include "support/ui/window/recording_controls.h"
#include "ui/tk/clipboard.h"
#include "ui/window/pages.h"
#include "ui/window/settings_operations.h"
#include "ui/window/varn_app.h"
#include "ui/window/window_geometry.h"

namespace varn::ui {
namespace {

using tk::Widget;
using Lines = std::vector<std::string>;

class WindowPagesTest : public test::TkTest {
 protected:
  // `scaling`: Tk's pixels per point, set before any widget exists; the display's by default.
  explicit WindowPagesTest(std::optional<double> scaling = std::nullopt)
      : scaled(tk, scaling),
        app(tk, &desktop, dir.path() / "Varnlo Settings.json", services(), recording.controls()) {
    const std::vector<std::pair<const tk::Variable*, std::string>> names{
        {&app.home.rate, "rate"},
        {&app.home.seconds, "seconds"},
        {&app.home.confirm_enter, "confirm_enter"},
        {&app.home.until_success, "until_success"},
        {&app.name.auto_enabled, "auto_enabled"},
        {&app.name.store_name, "store_name"},
        {&app.name.dialog_hint, "dialog_hint"},
        {&app.retry.retry_enabled, "retry_enabled"},
        {&app.retry.retry_hint, "retry_hint"},
        {&app.home.loop_quantity, "loop_quantity"},
        {&app.home.loop_price, "loop_price"},
        {&app.home.loop_confirm, "loop_confirm"},
        {&app.home.loop_hint, "loop_hint"},
        {&app.shortcuts.loop_shortcut, "loop_shortcut"},
        {&app.shortcuts.active_hotkeys, "active_hotkeys"},
        {&app.shortcuts.pickup_shortcut, "pickup_shortcut"},
        {&app.shortcuts.pickup_rate, "pickup_rate"},
        {&app.shortcuts.pickup_warning, "pickup_warning"},
        {&app.shortcuts.chat_shortcut, "chat_shortcut"},
        {&app.shortcuts.chat_interval, "chat_interval"},
        {&app.pacing.break_enabled, "break_enabled"},
        {&app.pacing.slow_enabled, "slow_enabled"},
        {&app.pacing.vary_enabled, "vary_enabled"},
        {&app.pacing.break_hint, "break_hint"},
        {&app.pacing.break_progress, "break_progress"},
        {&app.updates.update_hint, "update_hint"},
        {&app.updates.last_stop_hint, "last_stop_hint"},
    };
    for (const auto& [variable, name] : names) variable_names[variable->name()] = name;
    for (std::size_t i = 0; i < app.shortcuts.shortcut_vars.size(); ++i) {
      variable_names[app.shortcuts.shortcut_vars[i].name()] =
          "shortcut_vars[" + std::to_string(i) + "]";
    }
    for (const auto& [key, variable] : app.pacing.pace_vars) variable_names[variable.name()] = key;
    for (const auto& [key, variable] : app.pacing.break_vars) variable_names[variable.name()] = key;
  }

  // The program's collaborators, with an update service whose check finds nothing at once.
  AppServices services() {
    AppServices s = AppServices::defaults();
    s.make_update_service = [this] { return service; };
    return s;
  }
  varn::testing::RecordingControls& ops() { return recording; }
  // The capture detail labels of the Store name and Retry popup pages, by key.
  const Widget& capture_detail(const std::string& key) {
    const Widget* label = app.name.capture_details.find(key);
    return label != nullptr ? *label : app.retry.capture_details.at(key);
  }
  // The mouse-mode capture buttons: the Store name page's two, then the Retry popup page's.
  std::vector<Widget> mouse_capture_buttons() {
    std::vector<Widget> buttons = app.name.mouse_capture_buttons;
    buttons.push_back(app.retry.mouse_capture_button);
    return buttons;
  }
  std::string text(const Widget& w, const char* option = "-text") { return w.cget(option).text(); }
  bool disabled(const Widget& w) { return w.call({"instate", "disabled"}).to_bool(); }
  std::string state_of(const Widget& w) { return disabled(w) ? "disabled" : "normal"; }

  // Every widget under `top` in creation order, as "kind text" or "kind {variable}"; frames are
  // walked, not listed.
  Lines describe(const Widget& top) {
    Lines lines;
    walk(top, [&](const Widget& w, const std::string& kind) {
      static const std::map<std::string, std::string> kinds{
          {"TLabel", "label"},        {"TButton", "button"},   {"TCheckbutton", "check"},
          {"TEntry", "entry"},        {"TSpinbox", "spinbox"}, {"TLabelframe", "group"},
          {"TSeparator", "separator"}};
      const auto found = kinds.find(kind);
      if (found == kinds.end()) return;
      std::string line = found->second;
      std::string variable;
      if (kind == "TCheckbutton") variable = text(w, "-variable");
      if (kind == "TLabel" || kind == "TEntry" || kind == "TSpinbox") {
        variable = text(w, "-textvariable");
      }
      // A label bound to a variable shows the variable's text; the table names the variable.
      if (kind != "TEntry" && kind != "TSpinbox" && kind != "TSeparator" &&
          !(kind == "TLabel" && !variable.empty())) {
        line += " " + text(w);
      }
      if (!variable.empty()) {
        const auto named = variable_names.find(variable);
        line += " {" + (named == variable_names.end() ? variable : named->second) + "}";
      }
      lines.push_back(line);
    });
    return lines;
  }
  template <class F>
  void walk(const Widget& w, F&& visit) {
    for (const std::string& child : tk.call({"winfo", "children", w}).texts()) {
      const Widget c(tk, child);
      visit(c, tk.call({"winfo", "class", c}).text());
      walk(c, visit);
    }
  }
  // The widgets of a class under `top` whose text is `shown`, in creation order.
  std::vector<Widget> find(const Widget& top, const std::string& shown) {
    std::vector<Widget> found;
    walk(top, [&](const Widget& w, const std::string& kind) {
      if ((kind == "TButton" || kind == "TCheckbutton") && text(w) == shown) found.push_back(w);
    });
    return found;
  }
  // The button or check button under `top` whose text, its line breaks taken as spaces, is
  // `whole`.
  Widget find_whole(const Widget& top, const std::string& whole) {
    std::vector<Widget> found;
    walk(top, [&](const Widget& w, const std::string& kind) {
      std::string shown = kind == "TButton" || kind == "TCheckbutton" ? text(w) : "";
      std::replace(shown.begin(), shown.end(), '\n', ' ');
      if (shown == whole) found.push_back(w);
    });
    EXPECT_EQ(found.size(), 1u) << whole;
    return found.at(0);
  }
  void open_every_section() {
    for (const auto& [name, body] : app.disclosures.sections) app.disclosures.reveal_details(body);
  }
  void close_every_section() {
    for (const auto& [name, body] : app.disclosures.sections) {
      if (app.disclosures.disclosure_open(body)) {
        app.disclosures.disclosure_button(body).call({"invoke"});
      }
    }
  }
  // Gives the window `size` ("820x640") and waits until it has it.
  bool resize(const std::string& size) {
    tk.call({"wm", "geometry", app.root, size});
    return pump_until(
        [&] {
          return std::to_string(tk.call({"winfo", "width", app.root}).to_int()) + "x" +
                     std::to_string(tk.call({"winfo", "height", app.root}).to_int()) ==
                 size;
        },
        10000);
  }
  void shoot(const std::string& name) {
    test::update_within(tk);
    test::write_png(test::screenshot(tk, app.root), name);
  }

  // Sets Tk's scaling before the window is built: every text in points, and every width in
  // characters, is measured with it.
  struct Scaled {
    Scaled(tk::Interp& tk, std::optional<double> scaling) {
      if (scaling) tk.call({"tk", "scaling", *scaling});
    }
  } scaled;
  varn::testing::TempDir dir;
  NullDesktop desktop;
  std::shared_ptr<varn::testing::AnsweringUpdateService> service =
      std::make_shared<varn::testing::AnsweringUpdateService>();
  varn::testing::RecordingControls recording;
  VarnApp app;
  std::map<std::string, std::string> variable_names;
};

TEST_F(WindowPagesTest, EveryPageHoldsItsWidgetsInOrderWithTheirTexts) {
  // A closed section lists its body before its header, as Tk made them.
  const std::map<std::string, Lines> pages{
      {"Clicker",
       {"label Open Cash inventory, then hover over your permit during the countdown.",
        "button Capture permit (5s)",
        "button Auto-detect visible shop dialog (5s)",
        "label Detect once with the shop-name or unavailable-varn dialog open.",
        "separator",
        "label Run options",
        "label Restock: Close Store → OK → reopen attempts.",
        "label Attempts / second",
        "label Stop after (seconds)",
        "spinbox {rate}",
        "spinbox {seconds}",
        "check Use Enter to confirm dialogs {confirm_enter}",
        "check Keep trying until store setup opens {until_success}",
        "label Keep trying needs both dialog captures.",
        "button Test one double-click (5s)",
        "label Keep the game focused. Stop is always available.",
        "label Double-click one saved inventory item, list it, open the store and recapture "
        "after sell-out. Keep inventory slots and game windows unchanged.",
        "label Quantity",
        "entry {loop_quantity}",
        "label Mesos per item",
        "entry {loop_price}",
        "check Open Store requires a confirmation {loop_confirm}",
        "button Capture selected Etc tab (5s)",
        "button Capture item icon in Etc inventory (5s)",
        "button Capture selected Cash tab (5s)",
        "button Capture enabled Open Store button (5s)",
        "button Capture opening-confirmation message (5s)",
        "button Capture opening-confirmation OK button (5s)",
        "button Capture TO SELL quantity / price reference (5s)",
        "label Enter the same quantity and price in the game before capturing the TO SELL "
        "reference. Cancel it manually after capture.",
        "label Capture only: no game input is sent. For confirmation captures, show the Open "
        "Store confirmation and cancel it manually afterward. English TO SELL and individual "
        "item pricing are required; bundle sales are not supported.",
        "label {loop_hint}",
        "button Start relisting loop (5s) · Ctrl+Alt+L",
        "button +  Sell-out and relisting loop (optional)"}},
      {"Store name",
       {"label Automatic name",
        "label Type your saved name when the empty store-name dialog appears.",
        "label Message: Not captured", "label Name field: Not needed",
        "label OK button: Not needed", "button Auto-detect the visible dialog (5s)",
        "label Detect with the empty name dialog open.",
        "check Type my store name and confirm {auto_enabled}", "label Store name",
        "entry {store_name}", "button 1. Capture dialog header (5s)",
        "label Hover over the center of the title: Please enter the name of your store.",
        "button 2. Capture name field (5s)", "label Hover inside the empty white text box.",
        "button 3. Capture OK button (5s)", "label Hover over the center of the orange OK button.",
        "button +  Manual capture (optional)", "label {dialog_hint}",
        "label Detect again if the game or dialog moves."}},
      {"Retry popup",
       {"label Recognize the unavailable-varn message", "label Message: Not captured",
        "label OK button: Not needed", "button Auto-detect the visible dialog (5s)",
        "label Detect with the unavailable-varn message open.",
        "check Dismiss this message and keep trying {retry_enabled}",
        "button 1. Capture failure message · 5s",
        "label Hover over the center of the failure MESSAGE TEXT.",
        "button 2. Capture failure OK button (mouse mode only)",
        "label Hover over the center of this popup’s orange OK button.",
        "button +  Manual capture (optional)", "label {retry_hint}",
        "label Known message: dismiss and retry. Unknown dialogs stop the run."}},
      {"Shortcuts",
       {"label Choose your keys",
        "label Type a combination or record it, then apply. Your choices are saved.",
        "label Start / stop",
        "entry {shortcut_vars[0]}",
        "button Record",
        "label Emergency stop",
        "entry {shortcut_vars[1]}",
        "button Record",
        "label Close & reopen",
        "entry {shortcut_vars[2]}",
        "button Record",
        "label Relisting loop / stop",
        "entry {loop_shortcut}",
        "button Record",
        "button Apply & save shortcuts",
        "label {active_hotkeys}",
        "label Press once. Stop cancels. Avoid shortcuts already used by the game.\nEsc cancels "
        "recording. F-keys may trigger laptop functions.",
        "group Pickup · Z",
        "label Toggle shortcut",
        "entry {pickup_shortcut}",
        "label Presses / second (1–20)",
        "entry {pickup_rate}",
        "button Save pickup settings",
        "label Use Alt+B; bare F-keys can toggle laptop controls.\nFocus MapleStory and close "
        "chat, then press the toggle.\nPress again to stop. Emergency stop also works.\nZ holds "
        "for 30ms per press. Game cooldowns still apply.",
        "label {pickup_warning}",
        "group Chat repeat · history keys",
        "label Toggle shortcut",
        "entry {chat_shortcut}",
        "button Record",
        "label Seconds between messages (1–300)",
        "entry {chat_interval}",
        "button Save chat settings",
        "label Set a shortcut, close chat and focus MapleStory. Press to start; press again to "
        "stop.\nOne initial Enter, then Up → Enter and Down → Enter alternately. No extra Enter "
        "between messages.\nStop before handling a trade request; trades are not detected "
        "automatically."}},
      {"Pacing",
       {"label Normal speed",
        "check Vary normal speed within a range {vary_enabled}",
        "label Minimum attempts / second",
        "entry {rate_min}",
        "label Maximum attempts / second",
        "entry {rate_max}",
        "label Choose a new speed every (seconds)",
        "entry {rate_interval}",
        "label When off, use the fixed speed on Overview.",
        "label Scheduled breaks",
        "check Enable scheduled breaks {break_enabled}",
        "label Set a range, or use equal values for a fixed interval.",
        "label ",
        "label Minimum",
        "label Maximum",
        "label Permit clicks before break",
        "entry {click_min}",
        "entry {click_max}",
        "label Break length (seconds)",
        "entry {seconds_min}",
        "entry {seconds_max}",
        "check Keep trying slowly during breaks {slow_enabled}",
        "label Break attempts / second (0.1-20)",
        "entry {slow_rate}",
        "button Save pacing settings",
        "label {break_hint}",
        "label {break_progress}",
        "label One double-click counts as 2 permit clicks. Breaks never split a pair.\nUnchecked "
        "slow mode means a full pause. Break speed cannot exceed\nyour normal minimum. Time "
        "limits include breaks. Changes apply next Start.",
        "button +  Pacing help"}},
      {"Updates",
       {"label Installed version " + app.core.services.version, "label {update_hint}",
        "button Check for updates", "button Install update", "button Restart Varnlo",
        "button +  App updates", "label {last_stop_hint}", "button Copy run diagnostics",
        "button +  Support & diagnostics",
        "label Ctrl + 1–6 opens Home, Name, Retry, Pacing, Keys and Updates.",
        "button +  Privacy details", "label " + std::string(kDiagnosticsNote)}},
  };
  // Once a page is laid out, button texts show single spaces ("+  " becomes "+ ").
  const auto squeeze = [](std::string line) {
    if (line.starts_with("button ") || line.starts_with("check ")) {
      for (std::size_t at; (at = line.find("  ")) != std::string::npos;) line.erase(at, 1);
    }
    return line;
  };
  for (const auto& [title, expected] : pages) {
    const Lines actual = describe(app.shell.page(title));
    EXPECT_EQ(actual.size(), expected.size()) << title;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
      EXPECT_EQ(squeeze(actual[i]), squeeze(expected[i])) << title << " #" << i;
    }
  }
}

TEST_F(WindowPagesTest, VariablesStartFromTheSettingsAndTheBuiltInDefaults) {
  const std::vector<std::pair<std::string, std::string>> texts{
      {app.home.rate.get(), "3"},
      {app.home.seconds.get(), "20"},
      {app.name.store_name.get(), "S"},
      {app.home.setup_hint.get(), "Capture the permit to get started."},
      {app.home.option_summary.get(), ""},
      {app.name.dialog_hint.get(),
       "Not configured. Capture or auto-detect the store-name message."},
      {app.retry.retry_hint.get(), "Not configured. Capture or auto-detect the failure message."},
      {app.home.loop_quantity.get(), "1"},
      {app.home.loop_hint.get(),
       "Loop is off. Configure captures before using Start with relisting loop."},
      {app.shortcuts.shortcut_vars.at(0).get(), "Ctrl+Alt+S"},
      {app.shortcuts.shortcut_vars.at(1).get(), "Ctrl+Alt+X"},
      {app.shortcuts.shortcut_vars.at(2).get(), "Ctrl+Alt+R"},
      {app.shortcuts.loop_shortcut.get(), "Ctrl+Alt+L"},
      {app.shortcuts.active_hotkeys.get(),
       "Start / stop: Ctrl+Alt+S\nEmergency stop: Ctrl+Alt+X\nClose & reopen: Ctrl+Alt+R (game "
       "focused; no countdown)\nRelisting loop / stop: Ctrl+Alt+L (game focused; 5s countdown)"},
      {app.shortcuts.pickup_warning.get(), ""},
      {app.pacing.pace_vars.at("slow_rate").get(), "1"},
      {app.pacing.pace_vars.at("rate_min").get(), "3"},
      {app.pacing.pace_vars.at("rate_max").get(), "10"},
      {app.pacing.pace_vars.at("rate_interval").get(), "3"},
      {app.pacing.break_vars.at("click_min").get(), "3000"},
      {app.pacing.break_vars.at("click_max").get(), "5000"},
      {app.pacing.break_vars.at("seconds_min").get(), "60"},
      {app.pacing.break_vars.at("seconds_max").get(), "180"},
      {app.pacing.break_hint.get(), "Changes save automatically and apply at the next Start."},
      {app.pacing.break_progress.get(), "Not running."},
      {app.updates.update_hint.get(), "Checks automatically. Settings stay saved."},
      {app.settings_hint.get(), "Settings restore after updates. Changes save automatically."},
  };
  for (const auto& [actual, expected] : texts) EXPECT_EQ(actual, expected);
  for (const tk::BoolVar* off :
       {&app.home.until_success, &app.name.auto_enabled, &app.retry.retry_enabled,
        &app.pacing.break_enabled, &app.pacing.slow_enabled, &app.pacing.vary_enabled}) {
    EXPECT_FALSE(off->get()) << off->name();
  }
  EXPECT_TRUE(app.home.confirm_enter.get());
  EXPECT_TRUE(app.home.loop_confirm.get());

  // The preference variables in the defaults' key order; then the watched list.
  std::vector<std::string> keys;
  for (const auto& [key, variable] : app.preference_vars) {
    keys.push_back(key);
    EXPECT_EQ(variable, &app.preference_variable(key));
  }
  EXPECT_EQ(keys, (Lines{"rate", "seconds", "confirm_enter", "until_success", "auto_enabled",
                         "retry_enabled", "store_name", "close_escape"}));
  const std::vector<const tk::Variable*> watched{&app.home.rate,
                                                 &app.home.seconds,
                                                 &app.home.confirm_enter,
                                                 &app.home.until_success,
                                                 &app.name.auto_enabled,
                                                 &app.retry.retry_enabled,
                                                 &app.name.store_name,
                                                 &app.close_escape,
                                                 &app.pacing.break_enabled,
                                                 &app.pacing.slow_enabled,
                                                 &app.pacing.vary_enabled,
                                                 &app.pacing.break_vars.at("click_min"),
                                                 &app.pacing.break_vars.at("click_max"),
                                                 &app.pacing.break_vars.at("seconds_min"),
                                                 &app.pacing.break_vars.at("seconds_max"),
                                                 &app.pacing.pace_vars.at("slow_rate"),
                                                 &app.pacing.pace_vars.at("rate_min"),
                                                 &app.pacing.pace_vars.at("rate_max"),
                                                 &app.pacing.pace_vars.at("rate_interval")};
  EXPECT_EQ(std::vector<const tk::Variable*>(app.watched.begin(), app.watched.end()), watched);

  // Every section starts closed; the Updates page is the first one shown.
  for (const auto& [name, body] : app.disclosures.sections)
    EXPECT_FALSE(app.disclosures.disclosure_open(body)) << name;
  EXPECT_EQ(app.shell.tabs.call({"select"}).text(),
            app.shell.page_frames.at(Page::kUpdates).path());
}

TEST_F(WindowPagesTest, InputsFollowTheirSwitches) {
  const auto states = [&] {
    Lines lines{"fixed " + state_of(app.home.fixed_rate_input),
                "limit " + state_of(app.home.time_limit_input),
                "name " + state_of(app.name.store_name_input)};
    for (const auto& [key, entry] : app.pacing.pacing_inputs)
      lines.push_back(key + " " + state_of(entry));
    return lines;
  };
  struct Case {
    bool vary, breaks, slow, until, auto_name;
    Lines expected;
  };
  const std::vector<Case> cases{
      {false,
       false,
       false,
       false,
       false,
       {"fixed normal", "limit normal", "name disabled", "rate_min disabled", "rate_max disabled",
        "rate_interval disabled", "click_min disabled", "click_max disabled",
        "seconds_min disabled", "seconds_max disabled", "slow_rate disabled"}},
      {true,
       false,
       false,
       true,
       true,
       {"fixed disabled", "limit disabled", "name normal", "rate_min normal", "rate_max normal",
        "rate_interval normal", "click_min disabled", "click_max disabled", "seconds_min disabled",
        "seconds_max disabled", "slow_rate disabled"}},
      {false,
       true,
       false,
       false,
       false,
       {"fixed normal", "limit normal", "name disabled", "rate_min disabled", "rate_max disabled",
        "rate_interval disabled", "click_min normal", "click_max normal", "seconds_min normal",
        "seconds_max normal", "slow_rate disabled"}},
      {false,
       true,
       true,
       false,
       false,
       {"fixed normal", "limit normal", "name disabled", "rate_min disabled", "rate_max disabled",
        "rate_interval disabled", "click_min normal", "click_max normal", "seconds_min normal",
        "seconds_max normal", "slow_rate normal"}},
      {false,
       false,
       true,
       false,
       false,
       {"fixed normal", "limit normal", "name disabled", "rate_min disabled", "rate_max disabled",
        "rate_interval disabled", "click_min disabled", "click_max disabled",
        "seconds_min disabled", "seconds_max disabled", "slow_rate disabled"}},
  };
  // At construction's end the rules hold already (every switch off).
  EXPECT_EQ(states(), cases[0].expected);
  for (const Case& c : cases) {
    app.pacing.vary_enabled.set(c.vary);
    app.pacing.break_enabled.set(c.breaks);
    app.pacing.slow_enabled.set(c.slow);
    app.home.until_success.set(c.until);
    app.name.auto_enabled.set(c.auto_name);
    EXPECT_EQ(states(), c.expected) << c.vary << c.breaks << c.slow << c.until << c.auto_name;
  }
  // Disabled inputs keep their texts.
  EXPECT_EQ(app.name.store_name.get(), "S");

  // Enter mode: the mouse-only buttons disabled and their details not needed; the check button's
  // command switches both.
  const std::vector<std::string> keys{"name_header", "name_field", "name_ok", "retry_header",
                                      "retry_ok"};
  const auto details = [&] {
    Lines lines;
    for (const std::string& key : keys) {
      const Widget& label = capture_detail(key);
      lines.push_back(text(label) + " / " + text(label, "-style"));
    }
    for (const Widget& button : mouse_capture_buttons()) lines.push_back(state_of(button));
    return lines;
  };
  ASSERT_EQ(mouse_capture_buttons().size(), 3u);
  EXPECT_EQ(text(mouse_capture_buttons()[0]), "2. Capture name field (5s)");
  EXPECT_EQ(text(mouse_capture_buttons()[1]), "3. Capture OK button (5s)");
  EXPECT_EQ(text(mouse_capture_buttons()[2]), "2. Capture failure OK button (mouse mode only)");
  EXPECT_EQ(
      details(),
      (Lines{"Message: Not captured / Missing.TLabel", "Name field: Not needed / Optional.TLabel",
             "OK button: Not needed / Optional.TLabel", "Message: Not captured / Missing.TLabel",
             "OK button: Not needed / Optional.TLabel", "disabled", "disabled", "disabled"}));
  const Widget enter = find(app.shell.page("Clicker"), "Use Enter to confirm dialogs").at(0);
  enter.call({"invoke"});
  EXPECT_FALSE(app.home.confirm_enter.get());
  EXPECT_EQ(
      details(),
      (Lines{"Message: Not captured / Missing.TLabel", "Name field: Not captured / Missing.TLabel",
             "OK button: Not captured / Missing.TLabel", "Message: Not captured / Missing.TLabel",
             "OK button: Not captured / Missing.TLabel", "normal", "normal", "normal"}));
  enter.call({"invoke"});
  EXPECT_EQ(details().back(), "disabled");
}

TEST_F(WindowPagesTest, EveryControlReachesItsOperation) {
  ops().calls.clear();
  struct Case {
    std::string page;
    std::string shown;
    std::size_t nth;
    Lines calls;
  };
  const std::vector<Case> cases{
      {"Clicker", "Capture permit (5s)", 0, {"arm capture"}},
      {"Clicker", "Auto-detect visible shop dialog (5s)", 0, {"arm detect"}},
      {"Clicker", "Capture selected Etc tab (5s)", 0, {"arm loop_etc"}},
      {"Clicker", "Capture item icon in Etc inventory (5s)", 0, {"arm loop_item"}},
      {"Clicker", "Capture selected Cash tab (5s)", 0, {"arm loop_cash"}},
      {"Clicker", "Capture enabled Open Store button (5s)", 0, {"arm loop_open"}},
      {"Clicker", "Capture opening-confirmation message (5s)", 0, {"arm loop_confirm_header"}},
      {"Clicker", "Capture opening-confirmation OK button (5s)", 0, {"arm loop_confirm_ok"}},
      {"Clicker", "Capture TO SELL quantity / price reference (5s)", 0, {"arm loop_sale"}},
      {"Clicker", "Start relisting loop (5s) · Ctrl+Alt+L", 0, {"arm loop_start"}},
      {"Store name", "Auto-detect the visible dialog (5s)", 0, {"arm detect"}},
      {"Store name", "1. Capture dialog header (5s)", 0, {"arm header"}},
      {"Retry popup", "Auto-detect the visible dialog (5s)", 0, {"arm detect"}},
      {"Retry popup", "1. Capture failure message · 5s", 0, {"arm retry_header"}},
      {"Shortcuts", "Record", 0, {"record_hotkey 0"}},
      {"Shortcuts", "Record", 1, {"record_hotkey 1"}},
      {"Shortcuts", "Record", 2, {"record_hotkey 2"}},
      {"Shortcuts", "Record", 3, {"record_hotkey 3"}},
      {"Shortcuts", "Record", 4, {"record_hotkey 4"}},
      {"Shortcuts", "Apply & save shortcuts", 0, {"apply_hotkeys"}},
      {"Shortcuts", "Save pickup settings", 0, {"save_pickup"}},
      {"Shortcuts", "Save chat settings", 0, {"save_chat"}},
      {"Pacing", "Save pacing settings", 0, {"save_break_settings"}},
      {"Updates", "Check for updates", 0, {"check_for_updates"}},
  };
  for (const Case& c : cases) {
    const std::vector<Widget> found = find(app.shell.page(c.page), c.shown);
    ASSERT_LT(c.nth, found.size()) << c.shown;
    found[c.nth].call({"invoke"});
    EXPECT_EQ(ops().calls, c.calls) << c.page << ": " << c.shown << " #" << c.nth;
    ops().calls.clear();
  }

  // Buttons created disabled do nothing until enabled; enabled, they arm their action.
  struct Guarded {
    Widget button;
    std::string call;
  };
  const std::vector<Guarded> guarded{
      {app.home.test_button, "arm test"},      {app.shell.start_button, "arm start"},
      {app.shell.reopen_button, "arm reopen"}, {app.updates.install_button, "install_update"},
      {app.updates.restart_button, "restart"}, {mouse_capture_buttons()[0], "arm field"},
      {mouse_capture_buttons()[1], "arm ok"},  {mouse_capture_buttons()[2], "arm retry_ok"},
  };
  for (const Guarded& g : guarded) {
    ASSERT_TRUE(disabled(g.button)) << g.call;
    g.button.call({"invoke"});
    EXPECT_TRUE(ops().calls.empty()) << g.call;
    g.button.configure({{"-state", "normal"}});
    g.button.call({"invoke"});
    EXPECT_EQ(ops().calls, Lines{g.call});
    ops().calls.clear();
  }

  // The operations that exist run for real: stop, the diagnostics copy, the confirmation mode.
  app.shell.hint.set("Something else");
  app.shell.stop_button.call({"invoke"});
  EXPECT_EQ(app.shell.hint.get(), "Stopped by user. Clicks sent: 0.");
  EXPECT_EQ(app.shell.metric.get(), "0 clicks sent | STOPPED");
  EXPECT_EQ(app.pacing.break_progress.get(), "Not running. Settings apply at the next Start.");
  find(app.shell.page("Updates"), "Copy run diagnostics").at(0).call({"invoke"});
  EXPECT_EQ(tk::clipboard_text(tk),
            "Varnlo " + app.core.services.version + " local run diagnostics\nNo run records yet.");
  EXPECT_EQ(app.shell.hint.get(),
            "Run diagnostics copied. Paste them into this chat to investigate the stop.");

  // Check buttons write their variables; the ones that save schedule it, the relisting one not.
  const std::vector<std::pair<std::string, const tk::BoolVar*>> checks{
      {"Keep trying until store setup opens", &app.home.until_success},
      {"Type my store name and confirm", &app.name.auto_enabled},
      {"Dismiss this message and keep trying", &app.retry.retry_enabled},
      {"Vary normal speed within a range", &app.pacing.vary_enabled},
      {"Enable scheduled breaks", &app.pacing.break_enabled},
      {"Keep trying slowly during breaks", &app.pacing.slow_enabled},
      {"Open Store requires a confirmation", &app.home.loop_confirm},
  };
  for (const auto& [shown, variable] : checks) {
    const bool before = variable->get();
    Widget check(tk, "");
    for (const auto& [page, content] : app.shell.page_contents) {
      const std::vector<Widget> found = find(content, shown);
      if (!found.empty()) check = found[0];
    }
    ASSERT_FALSE(check.path().empty()) << shown;
    check.call({"invoke"});
    EXPECT_NE(variable->get(), before) << shown;
  }
  EXPECT_TRUE(ops().calls.empty());
}

TEST_F(WindowPagesTest, OnlyWatchedWritesScheduleTheSave) {
  // Construction scheduled no save and ran the health monitor's hooks, then its start.
  const SettingsSaver& saver = app.settings_ops->saver;
  EXPECT_FALSE(saver.pending());
  EXPECT_EQ(ops().calls, (Lines{"install_health_hooks", "start_health"}));
  ops().calls.clear();

  // Writes that are not watched schedule nothing.
  app.home.loop_quantity.set("5");
  app.home.loop_confirm.set(false);
  app.shortcuts.pickup_rate.set("7");
  app.shortcuts.chat_shortcut.set("Alt+C");
  app.shortcuts.shortcut_vars[0].set("Ctrl+Alt+Q");
  EXPECT_FALSE(saver.pending());
  EXPECT_EQ(app.settings_hint.get(), "Settings restore after updates. Changes save automatically.");

  // Each kind of watched variable does: a preference, a switch, a break field, a speed field.
  for (tk::Variable* variable : std::initializer_list<tk::Variable*>{
           &app.home.rate, &app.pacing.vary_enabled, &app.pacing.break_vars.at("click_min"),
           &app.pacing.pace_vars.at("rate_min")}) {
    app.settings_ops->saver.save_settings();
    ASSERT_FALSE(saver.pending());
    tk.call({"set", variable->name(), tk.call({"set", variable->name()})});
    EXPECT_TRUE(saver.pending()) << variable->name();
    EXPECT_EQ(app.settings_hint.get(), "Settings changed; saving...");
  }
  EXPECT_TRUE(ops().calls.empty());
}

TEST_F(WindowPagesTest, TheTimersFireOnceTheLoopRuns) {
  EXPECT_NE(app.run_control->state.timer, 0u);
  const TimerId first_pass = app.pending_update_timer();
  EXPECT_NE(first_pass, 0u);
  EXPECT_NE(app.check_timer, 0u);
  ops().calls.clear();
  // The pump's passes and the first check run on the update jobs, not through the operations.
  // The check timer and the pump's due check both start one; which comes first depends on how
  // long construction took, and the instant answer can end the first before the second comes.
  ASSERT_TRUE(pump_until(
      [&] { return app.updates.update_hint.get() == kLatestReleaseText && app.check_timer == 0; },
      5000));
  EXPECT_GE(service->checks(), 1);
  EXPECT_NE(app.pending_update_timer(), 0u);
  EXPECT_NE(app.pending_update_timer(), first_pass);
  EXPECT_NE(app.run_control->state.timer, 0u);
  // The first pass enabled the run buttons (nothing blocks runs).
  EXPECT_FALSE(disabled(app.shell.start_button));
  EXPECT_TRUE(ops().calls.empty());
}

class WindowCloseTest : public test::TkTest {
 protected:
  varn::testing::TempDir dir;
  NullDesktop desktop;
};

TEST_F(WindowCloseTest, CloseIsRefusedWhileAnUpdateInstallsAndOtherwiseEndsEverything) {
  VarnApp app(tk, &desktop, dir.path() / "Varnlo Settings.json");
  // The window manager's close runs the window's close.
  const std::vector<std::string> handler =
      tk.call({"wm", "protocol", app.root, "WM_DELETE_WINDOW"}).texts();
  ASSERT_FALSE(handler.empty());
  const auto request_close = [&] {
    std::vector<tk::Word> words(handler.begin(), handler.end());
    tk.call(words);
  };

  app.core.state.update_busy = true;
  request_close();
  EXPECT_EQ(app.shell.hint.get(), "Update in progress. Wait before closing.");
  EXPECT_EQ(app.timers.pending(), 3u);
  EXPECT_EQ(tk.call({"winfo", "exists", "."}).to_int(), 1);

  app.core.state.update_busy = false;
  app.home.rate.set("4");  // a save pending: close saves now instead
  request_close();
  EXPECT_EQ(read_json_file(dir.path() / "Varnlo Preferences.json", 1 << 16)
                .value()
                .at("settings")
                .at("rate"),
            "4");
  EXPECT_EQ(app.timers.pending(), 0u);
  EXPECT_EQ(app.run_control->state.timer, 0u);
  EXPECT_EQ(tk.call({"info", "commands", "."}).text(), "");  // the root is gone
}

TEST_F(WindowCloseTest, TheProgramsOperationsArmTheSetupFlowsCountdown) {
  VarnApp app(tk, &desktop, dir.path() / "Varnlo Settings.json");
  ASSERT_FALSE(app.flows->countdown_armed());
  app.home.capture_button.call({"invoke"});
  EXPECT_TRUE(app.flows->countdown_armed());
  app.shell.stop_button.call({"invoke"});
  EXPECT_FALSE(app.flows->countdown_armed());
  EXPECT_EQ(app.shell.hint.get(), "Stopped by user. Clicks sent: 0.");
  // A disabled run button arms nothing.
  app.home.test_button.call({"invoke"});
  EXPECT_FALSE(app.flows->countdown_armed());
}

TEST_F(WindowPagesTest, EveryPageIsDrawnWithItsSectionsOpen) {
  open_every_section();
  tk.call({"wm", "geometry", app.root, "980x1040"});
  test::show(tk, app.root);
  pump_for(100);
  // The page's view shows more than its background (at least a twentieth of it is drawn: the
  // emptiest page, Updates, draws about a tenth).
  const auto expect_drawn = [&](const Widget& canvas, const std::string& name) {
    tk.update();
    const tk::RgbaImage shot = test::screenshot(tk, app.root);
    test::write_png(shot, name);
    const tk::RgbaImage view = test::crop_to(shot, tk, app.root, canvas);
    const int pixels = view.width() * view.height();
    ASSERT_GT(pixels, 0) << name;
    const int drawn = pixels - test::count_colour(view, test::dominant_colour(view));
    EXPECT_GT(drawn, pixels / 20) << name << ": " << drawn << " of " << pixels;
  };
  for (Page page : kNotebookOrder) {
    const std::string_view title = page_title(page);
    app.navigate(page);
    pump_for(100);
    std::string name = "window_open_" + std::string(title);
    for (char& c : name) {
      if (c == ' ') c = '_';
    }
    EXPECT_EQ(app.shell.tabs.call({"select"}).text(), app.shell.page_frames.at(page).path());
    for (const auto& [section, body] : app.disclosures.sections) {
      EXPECT_TRUE(app.disclosures.disclosure_open(body)) << title << ": " << section;
    }
    const Widget& canvas = app.shell.page_canvases[page_index(kNotebookOrder, page)];
    EXPECT_EQ(tk.call({"winfo", "viewable", canvas}).to_int(), 1) << title;
    canvas.call({"yview", "moveto", 0});
    EXPECT_EQ(canvas.call({"yview"}).elements().at(0).to_double(), 0.0) << title;
    expect_drawn(canvas, name);
    // A page longer than its view is also drawn at its end.
    if (canvas.call({"yview"}).elements().at(1).to_double() < 1.0) {
      canvas.call({"yview", "moveto", 1});
      EXPECT_EQ(canvas.call({"yview"}).elements().at(1).to_double(), 1.0) << title;
      expect_drawn(canvas, name + "_end");
    }
  }
}

// A display scale of Windows: Tk's scaling on a display of 96, 120, 144 or 192 dots per inch,
// which the DPI-aware program gets there, in pixels per point.
struct DisplayScale {
  int percent;
  double scaling() const { return 96.0 * percent / 100.0 / 72.0; }
};
std::string scale_name(const ::testing::TestParamInfo<DisplayScale>& info) {
  return "at" + std::to_string(info.param.percent) + "percent";
}

// The window built at one display scale.
class WindowScalesTest : public WindowPagesTest,
                         public ::testing::WithParamInterface<DisplayScale> {
 protected:
  WindowScalesTest() : WindowPagesTest(GetParam().scaling()) {}
  std::string scale() const { return std::to_string(GetParam().percent) + "%"; }
};

INSTANTIATE_TEST_SUITE_P(Scales, WindowScalesTest,
                         ::testing::Values(DisplayScale{100}, DisplayScale{125}, DisplayScale{150},
                                           DisplayScale{200}),
                         scale_name);

std::string size_name(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}
std::string file_name(std::string name) {
  for (char& c : name) {
    if (c == ' ' || c == '%') c = '_';
  }
  return name;
}

// Widgets whose own widths in characters or unbroken words do not fit their box at a scale and
// size: what reaches past an edge there, by page, and the widest it may reach past it.
struct Overflow {
  int percent;
  int width;
  const char* page;
  const char* widget;  // the start of the fault's name after the path: "TButton \"Record\""
  int pixels;
};
const std::vector<Overflow> kOverflows{
    // The shortcut rows: the 20-character entries and the Record buttons, as wide as the theme's
    // 11 characters, beside the longest word of the row names ("Emergency").
    {150, kWindowMinWidth, "Shortcuts", "TButton \"Record\"", 83},
    {200, kWindowMinWidth, "Shortcuts", "TButton \"Record\"", 299},
    {200, kWindowMinWidth, "Shortcuts", "TEntry", 46},
    {200, kWindowWidth, "Shortcuts", "TButton \"Record\"", 139},
    // The relisting quantity and price entries (8 and 12 characters) beside their one-word and
    // three-word labels.
    {200, kWindowMinWidth, "Clicker", "TEntry", 122},
    // The store name entry, 32 characters.
    {200, kWindowMinWidth, "Store name", "TEntry", 59},
    // The pacing table's entries and the heading over the last of them.
    {200, kWindowMinWidth, "Pacing", "TEntry", 111},
    {200, kWindowMinWidth, "Pacing", "TLabel \"Maximum\"", 38},
};

// Every mapped widget of every page, with every section open, at the smallest window and at the
// default one, at each display scale: nothing reaches past the page's visible right edge, nor
// past the inner edge of a box that holds it (the box's right padding and border stay free), and
// nothing gets less width than it asks for, except the fixed widths kOverflows names. The pages
// never scroll sideways, so whatever lies past an edge is not seen.
TEST_P(WindowScalesTest, EveryWidgetFitsItsPageAndTheBoxesThatHoldIt) {
  open_every_section();
  test::show(tk, app.root);
  const auto number = [&](std::initializer_list<tk::Word> words) {
    return static_cast<int>(tk.call(words).to_int());
  };
  const auto pixels = [&](const Widget& w, const tk::Obj& length) {
    return number({"winfo", "pixels", w, length});
  };
  // What a box keeps free inside its right edge, as ttk computes a frame's margins: its -padding
  // (right defaults to left) and its -borderwidth; a label frame takes either from its style
  // when the widget has none, and a border of 2 when neither names one.
  const auto right_inset = [&](const Widget& box) {
    const std::string kind = tk.call({"winfo", "class", box}).text();
    if (kind != "TFrame" && kind != "TLabelframe") return 0;
    std::string style = text(box, "-style");
    if (style.empty()) style = kind;
    const auto option = [&](const char* name) {
      tk::Obj value = box.cget(name);
      if (value.text().empty() && kind == "TLabelframe") {
        value = tk.call({"ttk::style", "lookup", style, name});
      }
      return value;
    };
    const std::vector<tk::Obj> padding = option("-padding").elements();
    const int right =
        padding.empty() ? 0 : pixels(box, padding.size() >= 3 ? padding[2] : padding[0]);
    const tk::Obj border = option("-borderwidth");
    return right + (border.text().empty() ? (kind == "TLabelframe" ? 2 : 0) : pixels(box, border));
  };
  const auto name_of = [&](const Widget& w, const std::string& kind) {
    std::string shown;
    if (kind == "TLabel" || kind == "TButton" || kind == "TCheckbutton" || kind == "TLabelframe") {
      shown = text(w);
      shown = " \"" + shown.substr(0, std::min(shown.find('\n'), std::size_t{40})) + "\"";
    }
    return kind + shown;
  };

  struct Size {
    int width;
    int height;
  };
  // Mouse mode gives the capture indicators and badges their longer texts ("Not captured" for
  // "Not needed"): switched at each size without a change of the window's size.
  const Widget enter_mode = find_whole(app.shell.page("Clicker"), "Use Enter to confirm dialogs");
  bool in_mouse_mode = false;
  for (const Size size :
       {Size{kWindowMinWidth, kWindowMinHeight}, Size{kWindowWidth, window_height(1080)}}) {
    const std::string geometry = size_name(size.width, size.height);
    ASSERT_TRUE(resize(geometry)) << "the window never became " << geometry;
    for (const bool mouse_mode : {false, true}) {
      if (mouse_mode != in_mouse_mode) enter_mode.call({"invoke"});
      in_mouse_mode = mouse_mode;
      const std::string mode = mouse_mode ? " in mouse mode" : "";
      ASSERT_TRUE(test::settle(tk)) << geometry << " at " << scale() << " never settled";
      // Around the pages: the status card's badges and the run buttons keep their whole texts, a
      // badge row or a button text wrapping where the row cannot hold them on one line.
      const std::vector<std::pair<Widget, std::string>> shell_rows{
          {app.shell.capture_badges.at("permit"), "Permit: Not captured"},
          {app.shell.capture_badges.at("name"),
           mouse_mode ? "Store name: Not captured (0/3)" : "Store name: Not captured (0/1)"},
          {app.shell.capture_badges.at("retry"),
           mouse_mode ? "Retry popup: Not captured (0/2)" : "Retry popup: Not captured (0/1)"},
          {app.shell.start_button, "Start session (5s)"},
          {app.shell.reopen_button, "Close & reopen (5s)"},
          {app.shell.stop_button, "Stop session / cancel"}};
      for (const auto& [widget, whole] : shell_rows) {
        SCOPED_TRACE(whole + " at " + geometry + " at " + scale());
        std::string shown = text(widget);
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_EQ(shown, whole);
        const Widget row(tk, tk.call({"winfo", "parent", widget}).text());
        EXPECT_LE(number({"winfo", "rootx", widget}) + number({"winfo", "width", widget}),
                  number({"winfo", "rootx", row}) + number({"winfo", "width", row}));
        EXPECT_GE(number({"winfo", "width", widget}), number({"winfo", "reqwidth", widget}));
        EXPECT_EQ(number({"winfo", "ismapped", widget}), 1);
      }
      for (Page page : kNotebookOrder) {
        const std::string title(page_title(page));
        const std::string where = title + " at " + geometry + " at " + scale() + mode;
        SCOPED_TRACE(where);
        app.navigate(page);
        const Widget& canvas = app.shell.page_canvases[page_index(kNotebookOrder, page)];
        canvas.call({"yview", "moveto", 0});
        ASSERT_TRUE(test::settle(tk)) << where << ": the page's layout never ended";
        const Widget& content = app.shell.page(page);
        // At 200% the smallest window's header, status card and footer can take all of its
        // height: no page is shown to fit, and its layout still ends (above).
        if (number({"winfo", "viewable", canvas}) == 0) {
          EXPECT_TRUE(GetParam().percent == 200 && size.width == kWindowMinWidth)
              << where << ": the page is not shown";
          continue;
        }
        const int visible_right =
            number({"winfo", "rootx", canvas}) + number({"winfo", "width", canvas});
        Lines faults;
        std::size_t checked = 0;
        // `boxes`: the inner right edges of the widget's masters, the content frame first.
        std::vector<std::pair<std::string, int>> boxes;
        // A fault of a widget kOverflows names, by no more than it says, is the room's, not the
        // layout's; so is a box asking for more than it gets because of one inside it.
        std::size_t excused = 0;
        const auto fault = [&](const std::string& name, int by, const std::string& what) {
          for (const Overflow& o : kOverflows) {
            if (o.percent == GetParam().percent && o.width == size.width && title == o.page &&
                name.rfind(o.widget, 0) == 0 && by <= o.pixels) {
              ++excused;
              return;
            }
          }
          faults.push_back(name + ": " + what);
        };
        const std::function<void(const Widget&)> check = [&](const Widget& w) {
          if (number({"winfo", "ismapped", w}) == 0) return;
          ++checked;
          const std::string kind = tk.call({"winfo", "class", w}).text();
          const int left = number({"winfo", "rootx", w});
          const int width = number({"winfo", "width", w});
          const int asked = number({"winfo", "reqwidth", w});
          const int right = left + width;
          const std::string name = name_of(w, kind);
          if (right > visible_right) {
            fault(name, right - visible_right,
                  "right edge " + std::to_string(right) + " past the page's visible edge " +
                      std::to_string(visible_right));
          }
          for (const auto& [box, inner] : boxes) {
            if (right > inner) {
              fault(name, right - inner,
                    "right edge " + std::to_string(right) + " past " + box + "'s inner edge " +
                        std::to_string(inner));
            }
          }
          const std::size_t excused_before = excused;
          boxes.emplace_back(w.path() + " " + name, right - right_inset(w));
          for (const std::string& child : tk.call({"winfo", "children", w}).texts()) {
            check(Widget(tk, child));
          }
          boxes.pop_back();
          if (width < asked && excused == excused_before) {
            fault(name, asked - width,
                  std::to_string(width) + " wide, asks " + std::to_string(asked));
          }
        };
        check(content);
        EXPECT_EQ(faults, Lines{});
        // Every listed widget of the page was mapped and checked, and frames besides.
        EXPECT_GT(checked, describe(content).size());
        EXPECT_GE(checked, 10u);
        // The fit is settled: a second layout at the same width changes no wrap length, no text
        // and no size, so it raises no further <Configure>.
        const auto fitted = [&] {
          Lines state{std::to_string(number({"winfo", "reqwidth", content})) + "x" +
                      std::to_string(number({"winfo", "reqheight", content}))};
          walk(content, [&](const Widget& w, const std::string& kind) {
            if (kind == "TLabel") state.push_back(w.path() + " " + text(w, "-wraplength"));
            if (kind == "TButton" || kind == "TCheckbutton") {
              state.push_back(w.path() + " " + text(w));
            }
          });
          return state;
        };
        const Lines settled = fitted();
        app.shell.layout_page(content, canvas);
        ASSERT_TRUE(test::settle(tk)) << where << ": a second layout never ended";
        EXPECT_EQ(fitted(), settled);
        // The indicators' pages are shot in both modes, the others once.
        if (mouse_mode && page != Page::kStoreName && page != Page::kRetryPopup) continue;
        const std::string name = file_name("window_fit_" + scale() + "_" + geometry + "_" + title +
                                           (mouse_mode ? "_mouse" : ""));
        canvas.call({"yview", "moveto", 0});
        shoot(name);
        if (canvas.call({"yview"}).elements().at(1).to_double() < 1.0) {
          canvas.call({"yview", "moveto", 1});
          shoot(name + "_end");
        }
      }
    }
  }
}

// Showing a page and then leaving it ends its layout after a few passes, at every scale, at the
// smallest, the default and wider windows, with every section closed and then open: the events
// settle, a second round runs no layout, and no page is laid out once it was left. A layout that
// never ends fails here, within the settle limit, naming the page, the size and the scale.
TEST_P(WindowScalesTest, EveryPageLayoutEndsWhenThePageIsShownAndWhenItIsLeft) {
  test::show(tk, app.root);
  // Each pass of a page's layout is one <Configure> of its content frame; a binding tag of the
  // test's own on every content frame counts them beside the layout's binding.
  std::map<std::string, int> passes;
  for (Page page : kNotebookOrder) {
    const Widget& content = app.shell.page(page);
    std::vector<tk::Word> tags;
    for (const tk::Obj& tag : tk.call({"bindtags", content}).elements())
      tags.emplace_back(tag.text());
    tags.emplace_back("VarnLayoutPasses");
    tk.call({"bindtags", content, tk::List(tags)});
  }
  tk.bind("VarnLayoutPasses", "<Configure>", [&](const tk::Event& e) {
    ++passes[e.widget];
    return tk::EventFlow::kContinue;
  });
  const auto total = [&] {
    int sum = 0;
    for (const auto& [path, count] : passes) sum += count;
    return sum;
  };
  for (const bool open : {false, true}) {
    if (open) {
      open_every_section();
    } else {
      close_every_section();
    }
    for (const std::string& size : {size_name(kWindowMinWidth, kWindowMinHeight),
                                    size_name(kWindowWidth, window_height(1080)),
                                    std::string("1280x900"), std::string("1900x1000")}) {
      ASSERT_TRUE(resize(size)) << "the window never became " << size;
      ASSERT_TRUE(test::settle(tk))
          << "the window's layout at " << size << " at " << scale() << " never ended";
      for (Page page : kNotebookOrder) {
        const std::string where = std::string(page_title(page)) + " at " + size + " at " + scale() +
                                  (open ? ", sections open" : ", sections closed");
        const std::string& content = app.shell.page(page).path();
        passes.clear();
        app.navigate(page);
        ASSERT_TRUE(test::settle(tk))
            << where << ": the page's layout never ended (" << passes[content] << " passes)";
        EXPECT_LE(passes[content], 6) << where;
        passes.clear();
        ASSERT_TRUE(test::settle(tk)) << where;
        EXPECT_EQ(total(), 0) << where << ": a second round laid a page out again";
        // Leaving the page ends its layout too.
        app.navigate(page == Page::kUpdates ? Page::kHome : Page::kUpdates);
        ASSERT_TRUE(test::settle(tk)) << where << ": leaving the page, the layout never ended";
        passes.clear();
        pump_for(30);
        EXPECT_EQ(passes[content], 0) << where << ": still laid out after it was left";
      }
    }
  }
}

}  // namespace
}  // namespace varn::ui
