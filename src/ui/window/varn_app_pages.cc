// The contents of the six pages, the relisting panel of the Home page, and the last steps of the
// window's construction: the setup flows and run control, the settings traces, the accessibility
// pass, the first page, the close handler, the timers and the health monitor.
#include <string>
#include <utility>

#include "core/number_text.h"
#include "health/diagnostic_code.h"
#include "health/ids.h"
#include "settings/constants.h"
#include "ui/runctl/pacing_settings.h"
#include "ui/tk/look.h"
#include "ui/window/pages.h"
#include "ui/window/settings_operations.h"
#include "ui/window/varn_app.h"
#include "ui/window/window_ports.h"
#include "ui/window/window_updates.h"

namespace varn::ui {

namespace {

using tk::List;
using tk::Options;
using tk::Widget;

constexpr const char* kMuted = "#75624a";

// The relisting capture buttons, in their order on the panel (not the order of LOOP_KEYS).
constexpr std::pair<const char*, const char*> kLoopCaptureRows[] = {
    {"etc", "selected Etc tab"},
    {"item", "item icon in Etc inventory"},
    {"cash", "selected Cash tab"},
    {"open", "enabled Open Store button"},
    {"confirm_header", "opening-confirmation message"},
    {"confirm_ok", "opening-confirmation OK button"},
};

// Hands `w` to the geometry manager `manager` ("pack", "grid") with `placement`; returns `w`.
Widget place(tk::Interp& tk, const char* manager, const Widget& w,
             std::vector<tk::Word> placement) {
  std::vector<tk::Word> words{manager, w};
  words.insert(words.end(), placement.begin(), placement.end());
  tk.call(words);
  return w;
}

std::string number_text(const PacingNumber& number) {
  return number.is_integer() ? int_text(static_cast<std::int64_t>(number.value()))
                             : real_text(number.value());
}

}  // namespace

tk::Command VarnApp::arm_command(std::string action) {
  return tk::Command([this, action] { arm(action); });
}

// --- Home -------------------------------------------------------------------------------------

void VarnApp::build_home() {
  const Widget& home = page("Clicker");
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  pack(home.child(
           "ttk::label",
           {{"-text", "Open Cash inventory, then hover over your permit during the countdown."}}),
       {"-anchor", "w"});
  capture_button = pack(home.child("ttk::button", {{"-text", "Capture permit (5s)"},
                                                   {"-command", arm_command("capture")}}),
                        {"-anchor", "w", "-pady", 10});
  pack(home.child("ttk::button", {{"-text", "Auto-detect visible shop dialog (5s)"},
                                  {"-command", arm_command("detect")}}),
       {"-anchor", "w", "-pady", 8});
  pack(home.child("ttk::label",
                  {{"-text", "Detect once with the shop-name or unavailable-varn dialog open."},
                   {"-foreground", kMuted}}),
       {"-anchor", "w"});
  pack(home.child("ttk::separator", {{"-orient", "horizontal"}}), {"-fill", "x", "-pady", 14});
  pack(home.child("ttk::label", {{"-text", "Run options"}, {"-font", tk::font(13, true)}}),
       {"-anchor", "w", "-pady", List{0, 8}});
  pack(home.child("ttk::label", {{"-text", "Restock: Close Store → OK → reopen attempts."},
                                 {"-foreground", kMuted}}),
       {"-anchor", "w", "-pady", 6});

  const Widget pace = pack(home.child("ttk::frame"), {"-anchor", "w"});
  tk.call({"grid", pace.child("ttk::label", {{"-text", "Attempts / second"}}), "-row", 0, "-column",
           0, "-sticky", "w"});
  tk.call({"grid", pace.child("ttk::label", {{"-text", "Stop after (seconds)"}}), "-row", 0,
           "-column", 1, "-padx", 20, "-sticky", "w"});
  fixed_rate_input = pace.child(
      "ttk::spinbox",
      {{"-from", 1}, {"-to", 20}, {"-increment", 1}, {"-width", 10}, {"-textvariable", rate}});
  tk.call({"grid", fixed_rate_input, "-row", 1, "-column", 0, "-sticky", "w", "-pady", 5});
  time_limit_input = pace.child(
      "ttk::spinbox",
      {{"-from", 1}, {"-to", 120}, {"-increment", 1}, {"-width", 10}, {"-textvariable", seconds}});
  tk.call(
      {"grid", time_limit_input, "-row", 1, "-column", 1, "-padx", 20, "-sticky", "w", "-pady", 5});

  pack(home.child("ttk::checkbutton",
                  {{"-text", "Use Enter to confirm dialogs"},
                   {"-style", "Visible.TCheckbutton"},
                   {"-variable", confirm_enter},
                   {"-command", tk::Command([this] { flows->change_confirmation_mode(); })}}),
       {"-anchor", "w", "-pady", 6});
  pack(home.child("ttk::checkbutton", {{"-text", "Keep trying until store setup opens"},
                                       {"-style", "Visible.TCheckbutton"},
                                       {"-variable", until_success}}),
       {"-anchor", "w", "-pady", 8});
  pack(home.child("ttk::label",
                  {{"-text", "Keep trying needs both dialog captures."}, {"-foreground", kMuted}}),
       {"-anchor", "w"});
  test_button = pack(home.child("ttk::button", {{"-text", "Test one double-click (5s)"},
                                                {"-state", "disabled"},
                                                {"-command", arm_command("test")}}),
                     {"-anchor", "w", "-pady", 10});
  pack(home.child("ttk::label", {{"-text", "Keep the game focused. Stop is always available."},
                                 {"-foreground", kMuted}}),
       {"-anchor", "w", "-pady", 6});
}

void VarnApp::build_loop_panel() {
  const Widget& home = page("Clicker");
  const std::string title = "Sell-out and relisting loop (optional)";
  const Widget panel = disclosure(home, title);
  sections.add("Clicker: " + title, panel);
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  pack(panel.child("ttk::label",
                   {{"-text",
                     "Double-click one saved inventory item, list it, open the store and recapture "
                     "after sell-out. Keep inventory slots and game windows unchanged."},
                    {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 5});
  const Widget values = pack(panel.child("ttk::frame"), {"-anchor", "w", "-pady", 4});
  tk.call({"grid", values.child("ttk::label", {{"-text", "Quantity"}}), "-row", 0, "-column", 0,
           "-padx", List{0, 6}});
  tk.call({"grid", values.child("ttk::entry", {{"-width", 8}, {"-textvariable", loop_quantity}}),
           "-row", 0, "-column", 1, "-padx", List{0, 12}});
  tk.call({"grid", values.child("ttk::label", {{"-text", "Mesos per item"}}), "-row", 0, "-column",
           2, "-padx", List{0, 6}});
  tk.call({"grid", values.child("ttk::entry", {{"-width", 12}, {"-textvariable", loop_price}}),
           "-row", 0, "-column", 3});
  pack(panel.child("ttk::checkbutton",
                   {{"-text", "Open Store requires a confirmation"}, {"-variable", loop_confirm}}),
       {"-anchor", "w", "-pady", 4});
  for (const auto& [key, description] : kLoopCaptureRows) {
    pack(panel.child("ttk::button", {{"-text", "Capture " + std::string(description) + " (5s)"},
                                     {"-command", arm_command("loop_" + std::string(key))}}),
         {"-anchor", "w", "-pady", 2});
  }
  pack(panel.child("ttk::button", {{"-text", "Capture TO SELL quantity / price reference (5s)"},
                                   {"-command", arm_command("loop_sale")}}),
       {"-anchor", "w", "-pady", 2});
  pack(panel.child("ttk::label",
                   {{"-text",
                     "Enter the same quantity and price in the game before capturing the TO SELL "
                     "reference. Cancel it manually after capture."},
                    {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 4});
  pack(panel.child("ttk::label",
                   {{"-text",
                     "Capture only: no game input is sent. For confirmation captures, show the "
                     "Open Store confirmation and cancel it manually afterward. English TO SELL "
                     "and individual item pricing are required; bundle sales are not supported."},
                    {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 5});
  pack(panel.child("ttk::label", {{"-wraplength", 510}, {"-textvariable", loop_hint}}),
       {"-anchor", "w", "-pady", 5});
  loop_start_button = pack(
      panel.child("ttk::button",
                  {{"-text", std::string(kLoopStartPrefix) + core.state.run.shortcuts.loop.label},
                   {"-command", arm_command("loop_start")}}),
      {"-anchor", "w", "-pady", 5});
}

// --- Store name and Retry popup ---------------------------------------------------------------

void VarnApp::build_name_page() {
  const Widget& name = page("Store name");
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  pack(name.child("ttk::label", {{"-text", "Automatic name"}, {"-font", tk::font(14, true)}}),
       {"-anchor", "w"});
  pack(name.child("ttk::label",
                  {{"-text", "Type your saved name when the empty store-name dialog appears."}}),
       {"-anchor", "w", "-pady", 6});
  const Widget indicators = pack(name.child("ttk::frame"), {"-anchor", "w", "-pady", 6});
  for (const char* key : {"name_header", "name_field", "name_ok"}) {
    capture_details.add(key, pack(indicators.child("ttk::label", {{"-style", "Missing.TLabel"}}),
                                  {"-side", "left", "-padx", List{0, 6}}));
  }
  pack(name.child("ttk::button", {{"-text", "Auto-detect the visible dialog (5s)"},
                                  {"-command", arm_command("detect")}}),
       {"-anchor", "w", "-pady", 8});
  pack(name.child("ttk::label", {{"-text", "Detect with the empty name dialog open."}}),
       {"-anchor", "w", "-pady", 8});
  pack(name.child("ttk::checkbutton", {{"-text", "Type my store name and confirm"},
                                       {"-style", "Visible.TCheckbutton"},
                                       {"-variable", auto_enabled}}),
       {"-anchor", "w", "-pady", 6});
  pack(name.child("ttk::label", {{"-text", "Store name"}}), {"-anchor", "w"});
  store_name_input = pack(name.child("ttk::entry", {{"-width", 32}, {"-textvariable", store_name}}),
                          {"-anchor", "w", "-pady", 6});

  const std::string title = "Manual capture (optional)";
  const Widget manual = disclosure(name, title);
  sections.add("Store name: " + title, manual);
  struct Row {
    const char* action;
    const char* title;
    const char* instruction;
  };
  for (const Row& row :
       {Row{"header", "1. Capture dialog header",
            "Hover over the center of the title: Please enter the name of your store."},
        Row{"field", "2. Capture name field", "Hover inside the empty white text box."},
        Row{"ok", "3. Capture OK button", "Hover over the center of the orange OK button."}}) {
    const Widget button =
        pack(manual.child("ttk::button", {{"-text", std::string(row.title) + " (5s)"},
                                          {"-command", arm_command(row.action)}}),
             {"-anchor", "w", "-pady", List{8, 2}});
    if (std::string_view(row.action) != "header") mouse_capture_buttons.push_back(button);
    pack(manual.child("ttk::label", {{"-text", row.instruction},
                                     {"-wraplength", kLabelWrapLength},
                                     {"-foreground", kMuted}}),
         {"-anchor", "w"});
  }
  pack(name.child("ttk::label", {{"-wraplength", 640}, {"-textvariable", dialog_hint}}),
       {"-anchor", "w", "-pady", 10});
  pack(name.child("ttk::label", {{"-text", "Detect again if the game or dialog moves."},
                                 {"-foreground", kMuted}}),
       {"-anchor", "w"});
}

void VarnApp::build_retry_page() {
  const Widget& retry = page("Retry popup");
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  pack(retry.child("ttk::label", {{"-text", "Recognize the unavailable-varn message"},
                                  {"-font", tk::font(14, true)}}),
       {"-anchor", "w"});
  const Widget indicators = pack(retry.child("ttk::frame"), {"-anchor", "w", "-pady", 6});
  for (const char* key : {"retry_header", "retry_ok"}) {
    capture_details.add(key, pack(indicators.child("ttk::label", {{"-style", "Missing.TLabel"}}),
                                  {"-side", "left", "-padx", List{0, 6}}));
  }
  pack(retry.child("ttk::button", {{"-text", "Auto-detect the visible dialog (5s)"},
                                   {"-command", arm_command("detect")}}),
       {"-anchor", "w", "-pady", 8});
  pack(retry.child("ttk::label", {{"-text", "Detect with the unavailable-varn message open."}}),
       {"-anchor", "w", "-pady", 10});
  pack(retry.child("ttk::checkbutton", {{"-text", "Dismiss this message and keep trying"},
                                        {"-style", "Visible.TCheckbutton"},
                                        {"-variable", retry_enabled}}),
       {"-anchor", "w", "-pady", 8});
  const std::string title = "Manual capture (optional)";
  const Widget manual = disclosure(retry, title);
  sections.add("Retry popup: " + title, manual);
  pack(manual.child("ttk::button", {{"-text", "1. Capture failure message · 5s"},
                                    {"-command", arm_command("retry_header")}}),
       {"-anchor", "w", "-pady", 8});
  pack(manual.child("ttk::label", {{"-text", "Hover over the center of the failure MESSAGE TEXT."},
                                   {"-foreground", kMuted}}),
       {"-anchor", "w"});
  mouse_capture_buttons.push_back(
      pack(manual.child("ttk::button", {{"-text", "2. Capture failure OK button (mouse mode only)"},
                                        {"-command", arm_command("retry_ok")}}),
           {"-anchor", "w", "-pady", 8}));
  pack(manual.child("ttk::label",
                    {{"-text", "Hover over the center of this popup’s orange OK button."},
                     {"-foreground", kMuted}}),
       {"-anchor", "w"});
  pack(retry.child("ttk::label", {{"-wraplength", 620}, {"-textvariable", retry_hint}}),
       {"-anchor", "w", "-pady", 14});
  pack(retry.child("ttk::label",
                   {{"-text", "Known message: dismiss and retry. Unknown dialogs stop the run."},
                    {"-foreground", kMuted}}),
       {"-anchor", "w"});
}

// --- Shortcuts --------------------------------------------------------------------------------

void VarnApp::build_shortcuts_page() {
  const Widget& settings = page("Shortcuts");
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  const auto record = [this](int index) {
    return tk::Command([this, index] { operations_->record_hotkey(index); });
  };
  pack(settings.child("ttk::label", {{"-text", "Choose your keys"}, {"-font", tk::font(14, true)}}),
       {"-anchor", "w", "-pady", List{0, 8}});
  pack(settings.child(
           "ttk::label",
           {{"-text", "Type a combination or record it, then apply. Your choices are saved."}}),
       {"-anchor", "w", "-pady", List{0, 12}});
  const Widget shortcuts = pack(settings.child("ttk::frame"), {"-anchor", "w"});

  for (const Hotkey& action : core.state.run.shortcuts.actions) {
    shortcut_vars.emplace_back(tk, action.label);
  }
  loop_shortcut.set(core.state.run.shortcuts.loop.label);
  constexpr const char* kRowNames[] = {"Start / stop", "Emergency stop", "Close & reopen",
                                       "Relisting loop / stop"};
  for (int r = 0; r < 4; ++r) {
    tk.call({"grid", shortcuts.child("ttk::label", {{"-text", kRowNames[r]}}), "-row", r, "-column",
             0, "-sticky", "w", "-pady", 8});
    const tk::StringVar& bound = r < 3 ? shortcut_vars[r] : loop_shortcut;
    tk.call({"grid", shortcuts.child("ttk::entry", {{"-textvariable", bound}, {"-width", 20}}),
             "-row", r, "-column", 1, "-padx", 12});
    tk.call({"grid", shortcuts.child("ttk::button", {{"-text", "Record"}, {"-command", record(r)}}),
             "-row", r, "-column", 2});
  }
  pack(settings.child("ttk::button",
                      {{"-text", "Apply & save shortcuts"},
                       {"-command", tk::Command([this] { operations_->apply_hotkeys(); })}}),
       {"-anchor", "w", "-pady", 14});
  // The summary is written once run control's shortcut settings exist.
  pack(settings.child("ttk::label", {{"-textvariable", active_hotkeys}, {"-wraplength", 640}}),
       {"-anchor", "w", "-pady", 8});
  pack(settings.child("ttk::label",
                      {{"-text",
                        "Press once. Stop cancels. Avoid shortcuts already used by the game.\nEsc "
                        "cancels recording. F-keys may trigger laptop functions."},
                       {"-foreground", kMuted}}),
       {"-anchor", "w", "-pady", 10});

  const Widget pickup =
      pack(settings.child("ttk::labelframe", {{"-text", "Pickup · Z"}, {"-padding", 12}}),
           {"-fill", "x", "-pady", 12});
  const auto grid = [this](const Widget& w, std::vector<tk::Word> placement) {
    place(tk, "grid", w, std::move(placement));
  };
  grid(pickup.child("ttk::label", {{"-text", "Toggle shortcut"}}),
       {"-row", 0, "-column", 0, "-sticky", "w", "-pady", 4});
  grid(pickup.child("ttk::entry", {{"-textvariable", pickup_shortcut}, {"-width", 20}}),
       {"-row", 0, "-column", 1, "-padx", 12});
  grid(pickup.child("ttk::label", {{"-text", "Presses / second (1–20)"}}),
       {"-row", 1, "-column", 0, "-sticky", "w", "-pady", 4});
  grid(pickup.child("ttk::entry", {{"-textvariable", pickup_rate}, {"-width", 20}}),
       {"-row", 1, "-column", 1, "-padx", 12});
  grid(pickup.child("ttk::button",
                    {{"-text", "Save pickup settings"},
                     {"-command", tk::Command([this] { operations_->save_pickup(); })}}),
       {"-row", 2, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 8});
  grid(pickup.child("ttk::label",
                    {{"-text",
                      "Use Alt+B; bare F-keys can toggle laptop controls.\nFocus MapleStory and "
                      "close chat, then press the toggle.\nPress again to stop. Emergency stop "
                      "also works.\nZ holds for 30ms per press. Game cooldowns still apply."},
                     {"-wraplength", 470}}),
       {"-row", 3, "-column", 0, "-columnspan", 2, "-sticky", "w"});
  grid(pickup.child(
           "ttk::label",
           {{"-textvariable", pickup_warning}, {"-wraplength", 470}, {"-foreground", "#a12222"}}),
       {"-row", 4, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 6});

  const Widget chat =
      pack(settings.child("ttk::labelframe",
                          {{"-text", "Chat repeat · history keys"}, {"-padding", 12}}),
           {"-fill", "x", "-pady", 12});
  grid(chat.child("ttk::label", {{"-text", "Toggle shortcut"}}),
       {"-row", 0, "-column", 0, "-sticky", "w"});
  grid(chat.child("ttk::entry", {{"-textvariable", chat_shortcut}, {"-width", 20}}),
       {"-row", 0, "-column", 1, "-padx", 12});
  grid(chat.child("ttk::button", {{"-text", "Record"}, {"-command", record(4)}}),
       {"-row", 0, "-column", 2});
  grid(chat.child("ttk::label", {{"-text", "Seconds between messages (1–300)"}}),
       {"-row", 1, "-column", 0, "-sticky", "w"});
  grid(chat.child("ttk::entry", {{"-textvariable", chat_interval}, {"-width", 20}}),
       {"-row", 1, "-column", 1, "-padx", 12});
  grid(chat.child("ttk::button", {{"-text", "Save chat settings"},
                                  {"-command", tk::Command([this] { operations_->save_chat(); })}}),
       {"-row", 2, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 8});
  grid(chat.child("ttk::label",
                  {{"-text",
                    "Set a shortcut, close chat and focus MapleStory. Press to start; press again "
                    "to stop.\nOne initial Enter, then Up → Enter and Down → Enter alternately. No "
                    "extra Enter between messages.\nStop before handling a trade request; trades "
                    "are not detected automatically."},
                   {"-wraplength", 570}}),
       {"-row", 3, "-column", 0, "-columnspan", 3, "-sticky", "w"});
}

const ShortcutsInForce& VarnApp::shortcuts_in_force() const {
  return run_control ? run_control->state.shortcuts : core.state.run.shortcuts;
}

void VarnApp::refresh_hotkey_label() { settings_ops->shortcuts.refresh_hotkey_label(); }

// --- Pacing -----------------------------------------------------------------------------------

void VarnApp::build_pacing_page() {
  const Widget& breaks = page("Pacing");
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  const auto entry = [this](const Widget& parent, const std::string& key,
                            const tk::StringVar& variable) {
    const Widget input = parent.child("ttk::entry", {{"-textvariable", variable}, {"-width", 12}});
    pacing_inputs.add(key, input);
    return input;
  };

  break_enabled.set(stored_breaks.enabled);
  slow_enabled.set(stored_breaks.slow_enabled);
  vary_enabled.set(stored_breaks.vary_enabled);
  pace_vars.add("slow_rate", tk::StringVar(tk, number_text(stored_breaks.slow_rate)));
  pace_vars.add("rate_min", tk::StringVar(tk, number_text(stored_breaks.rate_min)));
  pace_vars.add("rate_max", tk::StringVar(tk, number_text(stored_breaks.rate_max)));
  pace_vars.add("rate_interval", tk::StringVar(tk, number_text(stored_breaks.rate_interval)));

  pack(breaks.child("ttk::label", {{"-text", "Normal speed"}, {"-font", tk::font(14, true)}}),
       {"-anchor", "w"});
  pack(breaks.child("ttk::checkbutton", {{"-text", "Vary normal speed within a range"},
                                         {"-variable", vary_enabled},
                                         {"-style", "Visible.TCheckbutton"}}),
       {"-anchor", "w", "-pady", 6});
  const Widget speed_grid = pack(breaks.child("ttk::frame"), {"-anchor", "w"});
  constexpr std::pair<const char*, const char*> kSpeedRows[] = {
      {"rate_min", "Minimum attempts / second"},
      {"rate_max", "Maximum attempts / second"},
      {"rate_interval", "Choose a new speed every (seconds)"}};
  int r = 0;
  for (const auto& [key, label] : kSpeedRows) {
    tk.call({"grid", speed_grid.child("ttk::label", {{"-text", label}}), "-row", r, "-column", 0,
             "-sticky", "w", "-pady", 4});
    tk.call({"grid", entry(speed_grid, key, pace_vars.at(key)), "-row", r, "-column", 1, "-padx", 8,
             "-pady", 4});
    ++r;
  }
  pack(breaks.child("ttk::label", {{"-text", "When off, use the fixed speed on Overview."}}),
       {"-anchor", "w", "-pady", 6});

  break_vars.add("click_min", tk::StringVar(tk, int_text(stored_breaks.click_min)));
  break_vars.add("click_max", tk::StringVar(tk, int_text(stored_breaks.click_max)));
  break_vars.add("seconds_min", tk::StringVar(tk, int_text(stored_breaks.seconds_min)));
  break_vars.add("seconds_max", tk::StringVar(tk, int_text(stored_breaks.seconds_max)));

  pack(breaks.child("ttk::label", {{"-text", "Scheduled breaks"}, {"-font", tk::font(14, true)}}),
       {"-anchor", "w"});
  pack(breaks.child("ttk::checkbutton", {{"-text", "Enable scheduled breaks"},
                                         {"-variable", break_enabled},
                                         {"-style", "Visible.TCheckbutton"}}),
       {"-anchor", "w", "-pady", 10});
  pack(breaks.child("ttk::label",
                    {{"-text", "Set a range, or use equal values for a fixed interval."}}),
       {"-anchor", "w", "-pady", 6});
  const Widget grid = pack(breaks.child("ttk::frame"), {"-anchor", "w", "-pady", 10});
  int column = 0;
  for (const char* heading : {"", "Minimum", "Maximum"}) {
    tk.call({"grid", grid.child("ttk::label", {{"-text", heading}}), "-row", 0, "-column", column++,
             "-padx", 8, "-sticky", "w"});
  }
  constexpr std::array<std::array<const char*, 3>, 2> kBreakRows{
      {{"Permit clicks before break", "click_min", "click_max"},
       {"Break length (seconds)", "seconds_min", "seconds_max"}}};
  r = 1;
  for (const auto& row : kBreakRows) {
    tk.call({"grid", grid.child("ttk::label", {{"-text", row[0]}}), "-row", r, "-column", 0,
             "-sticky", "w", "-pady", 8});
    for (int c = 1; c <= 2; ++c) {
      tk.call({"grid", entry(grid, row[c], break_vars.at(row[c])), "-row", r, "-column", c, "-padx",
               8, "-pady", 8});
    }
    ++r;
  }
  pack(breaks.child("ttk::checkbutton", {{"-text", "Keep trying slowly during breaks"},
                                         {"-variable", slow_enabled},
                                         {"-style", "Visible.TCheckbutton"}}),
       {"-anchor", "w", "-pady", 6});
  const Widget slow_row = pack(breaks.child("ttk::frame"), {"-anchor", "w"});
  tk.call({"pack", slow_row.child("ttk::label", {{"-text", "Break attempts / second (0.1-20)"}}),
           "-side", "left"});
  tk.call({"pack", entry(slow_row, "slow_rate", pace_vars.at("slow_rate")), "-side", "left",
           "-padx", 8});
  pack(breaks.child("ttk::button",
                    {{"-text", "Save pacing settings"},
                     {"-command", tk::Command([this] { operations_->save_break_settings(); })}}),
       {"-anchor", "w", "-pady", 8});
  pack(breaks.child("ttk::label", {{"-textvariable", break_hint}, {"-wraplength", 620}}),
       {"-anchor", "w", "-pady", 6});
  pack(breaks.child("ttk::label", {{"-textvariable", break_progress},
                                   {"-wraplength", 620},
                                   {"-font", tk::font(10, true)}}),
       {"-anchor", "w", "-pady", 6});
  const Widget help = disclosure(breaks, "Pacing help");
  sections.add("Pacing: Pacing help", help);
  pack(help.child("ttk::label",
                  {{"-text",
                    "One double-click counts as 2 permit clicks. Breaks never split a "
                    "pair.\nUnchecked slow mode means a full pause. Break speed cannot "
                    "exceed\nyour normal minimum. Time limits include breaks. Changes apply next "
                    "Start."},
                   {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
}

// --- Updates ----------------------------------------------------------------------------------

void VarnApp::build_updates_page() {
  const Widget& updates = page("Updates");
  const auto pack = [this](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  const auto operation = [this](void (WindowOperations::*run)()) {
    return tk::Command([this, run] { (operations_.get()->*run)(); });
  };
  update_panel = disclosure(updates, "App updates");
  sections.add("Updates: App updates", update_panel);
  pack(update_panel.child("ttk::label", {{"-text", "Installed version " + core.services.version}}),
       {"-anchor", "w", "-pady", 4});
  pack(update_panel.child("ttk::label", {{"-textvariable", update_hint}, {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
  pack(update_panel.child("ttk::button",
                          {{"-text", "Check for updates"},
                           {"-command", operation(&WindowOperations::check_for_updates)}}),
       {"-anchor", "w", "-pady", 4});
  install_button = pack(
      update_panel.child("ttk::button", {{"-text", "Install update"},
                                         {"-command", operation(&WindowOperations::install_update)},
                                         {"-state", "disabled"}}),
      {"-anchor", "w", "-pady", 4});
  restart_button =
      pack(update_panel.child("ttk::button", {{"-text", "Restart Varnlo"},
                                              {"-command", operation(&WindowOperations::restart)},
                                              {"-state", "disabled"}}),
           {"-anchor", "w", "-pady", 4});

  const Widget support = disclosure(updates, "Support & diagnostics");
  sections.add("Updates: Support & diagnostics", support);
  pack(support.child("ttk::label", {{"-textvariable", last_stop_hint}, {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
  pack(support.child("ttk::button",
                     {{"-text", "Copy run diagnostics"},
                      {"-command", tk::Command([this] { run_control->copy_run_diagnostics(); })}}),
       {"-anchor", "w", "-pady", 4});

  const Widget details = disclosure(updates, "Privacy details");
  sections.add("Updates: Privacy details", details);
  pack(details.child("ttk::label",
                     {{"-text", "Ctrl + 1–6 opens Home, Name, Retry, Pacing, Keys and Updates."},
                      {"-wraplength", 510}}),
       {"-anchor", "w", "-pady", 6});
  pack(updates.child(
           "ttk::label",
           {{"-text", kDiagnosticsNote}, {"-wraplength", 510}, {"-foreground", "#7a6d59"}}),
       {"-anchor", "w", "-pady", 6});
}

// --- The last steps ---------------------------------------------------------------------------

void VarnApp::build_flows_and_run_control() {
  ports_ = std::make_unique<WindowPorts>(*this);
  WindowPorts& p = *ports_;
  // The update jobs first: run control and the setup flows' starts ask them whether runs may
  // start.
  updates_ = std::make_unique<WindowUpdates>(*this);
  flows = std::make_unique<SetupFlows>(
      SetupPorts{
          .desktop = *core.desktop,
          .session = *core.session,
          .scheduler = timers,
          .clock = core.services.clock,
          .variables = {.hint = p.hint,
                        .dialog_hint = p.dialog_hint,
                        .retry_hint = p.retry_hint,
                        .confirm_enter = p.confirm_enter,
                        .switches = {.vary_enabled = p.vary_enabled,
                                     .until_success = p.until_success,
                                     .auto_enabled = p.auto_enabled,
                                     .break_enabled = p.break_enabled,
                                     .slow_enabled = p.slow_enabled},
                        .rate = p.rate,
                        .seconds = p.seconds,
                        .store_name = p.store_name,
                        .retry_enabled = p.retry_enabled,
                        .loop_hint = p.loop_hint,
                        .loop_quantity = p.loop_quantity,
                        .loop_price = p.loop_price,
                        .loop_confirm = p.loop_confirm},
          .inputs = p.inputs,
          .indicators = p.indicators,
          .stop_run = [this] { stop(); },
          // Run control is made right after the flows; these run only once both exist.
          .run = {
              .run_block_reason = [this] { return std::string(updates_->jobs.run_block_reason()); },
              .updating = [this] { return core.state.update_busy || core.state.restart_required; },
              .read_break_settings = [this] { return read_break_settings(ports_->pacing); },
              .save_settings = [this] { operations_->save_settings(); },
              .remote_diagnostic =
                  [this](std::string_view event, std::string_view action, std::string_view reason) {
                    run_control->remote_diagnostic(event, action, reason);
                  },
              .record_run = [this](
                                std::string_view event,
                                const Json& details) { run_control->record_run(event, details); },
              .start_heartbeat = [this] { run_control->start_heartbeat(); },
              .start_shortcut_label = [this] { return shortcuts_in_force().actions[0].label; },
              .stop_keys = [this] { return shortcuts_in_force().actions[1].keys; }},
          .dialog_settings_path = core.files.dialog_settings_path,
          .loop_settings_path = core.files.loop_settings_path},
      core.state.setup);

  DiagnosticsLink link;
  if (core.diagnostics) link.sink = &p.diagnostics;
  link.health = &p.diagnostics;
  link.installation_id = core.installation->value();
  link.code = [](std::string_view reason) { return std::string(diagnostic_code(reason)); };
  link.new_id = random_uuid_hex;
  run_control =
      std::make_unique<RunControl>(RunControlPorts{.scheduler = timers,
                                                   .session = *core.session,
                                                   .desktop = *core.desktop,
                                                   .journal = *core.journal,
                                                   .variables = p.run_variables,
                                                   .view = p.view,
                                                   .setup = p.setup,
                                                   .gate = updates_->jobs,
                                                   .modes = p.modes},
                                   core.services.clock, core.services.version, std::move(link));
  run_control->state = core.state.run;
  core.on_session_stop = [this](const std::string& reason) {
    run_control->record_session_stop(reason);
  };
  settings_ops = std::make_unique<SettingsOperations>(*this, p);
  refresh_hotkey_label();
  p.inputs.mark_built();
}

tk::Variable& VarnApp::preference_variable(std::string_view key) {
  if (key == "rate") return rate;
  if (key == "seconds") return seconds;
  if (key == "confirm_enter") return confirm_enter;
  if (key == "until_success") return until_success;
  if (key == "auto_enabled") return auto_enabled;
  if (key == "retry_enabled") return retry_enabled;
  if (key == "store_name") return store_name;
  if (key == "close_escape") return close_escape;
  throw std::out_of_range("No window variable for the preference \"" + std::string(key) + "\".");
}

void VarnApp::finish_construction() {
  for (const PreferenceDefault& preference : PREFERENCE_DEFAULTS) {
    preference_vars.emplace_back(std::string(preference.key), &preference_variable(preference.key));
  }
  for (auto& [key, variable] : preference_vars) watched.push_back(variable);
  for (tk::Variable* variable :
       std::initializer_list<tk::Variable*>{&break_enabled, &slow_enabled, &vary_enabled}) {
    watched.push_back(variable);
  }
  for (auto& [key, variable] : break_vars) watched.push_back(const_cast<tk::StringVar*>(&variable));
  for (auto& [key, variable] : pace_vars) watched.push_back(const_cast<tk::StringVar*>(&variable));

  for (tk::Variable* variable : watched) variable->on_write([this] { schedule_settings_save(); });
  initialize_accessibility();
  for (tk::Variable* variable : watched) {
    variable->on_write([this] { flows->refresh_setup_summary(); });
  }
  navigate(kFirstPage);
  flows->refresh_capture_indicators();
  tk.call({"wm", "protocol", root, "WM_DELETE_WINDOW", tk::Command([this] { close(); })});

  run_control->begin_polling();
  updates_->jobs.begin_pump();
  check_timer = timers.after(kFirstUpdateCheckDelayMs, [this] {
    check_timer = 0;  // runs once
    updates_->jobs.check_for_updates();
  });
  operations_->install_health_hooks();
  operations_->start_health();
}

void VarnApp::schedule_settings_save() { settings_ops->saver.schedule_settings_save(); }

void VarnApp::close() { settings_ops->closer.close(); }

}  // namespace varn::ui
