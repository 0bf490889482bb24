#include "ui/window/home_page.h"

#include <utility>

#include "ui/tk/look.h"
#include "ui/window/page_building.h"

namespace varn::ui {

namespace {

using tk::List;
using tk::Widget;

// The relisting capture buttons, in their order on the panel (not the order of LOOP_KEYS).
constexpr std::pair<SetupAction, const char*> kLoopCaptureRows[] = {
    {SetupAction::kLoopEtc, "selected Etc tab"},
    {SetupAction::kLoopItem, "item icon in Etc inventory"},
    {SetupAction::kLoopCash, "selected Cash tab"},
    {SetupAction::kLoopOpen, "enabled Open Store button"},
    {SetupAction::kLoopConfirmHeader, "opening-confirmation message"},
    {SetupAction::kLoopConfirmOk, "opening-confirmation OK button"},
};

std::string preference_text(const Json& preferences, const char* key) {
  return preferences.at(key).get<std::string>();
}

bool preference_flag(const Json& preferences, const char* key) {
  return preferences.at(key).get<bool>();
}

}  // namespace

HomePage::HomePage(tk::Interp& tk, const tk::Widget& content, const Json& preferences,
                   const VariableSeeds& seeds, ArmControl arm,
                   std::function<void()> change_confirmation_mode)
    : setup_hint(tk, kSetupHintText),
      option_summary(tk),
      rate(tk, preference_text(preferences, "rate")),
      seconds(tk, preference_text(preferences, "seconds")),
      confirm_enter(tk, seeds.confirm_enter),
      until_success(tk, preference_flag(preferences, "until_success")),
      loop_quantity(tk, seeds.loop_quantity),
      loop_price(tk, seeds.loop_price),
      loop_confirm(tk, seeds.loop_confirm),
      loop_hint(tk, seeds.loop_hint),
      capture_button(tk, ""),
      fixed_rate_input(tk, ""),
      time_limit_input(tk, ""),
      test_button(tk, ""),
      loop_start_button(tk, ""),
      tk_(tk),
      content_(content),
      arm_(std::move(arm)) {
  build(change_confirmation_mode);
}

void HomePage::build(const std::function<void()>& change_confirmation_mode) {
  const Widget& home = content_;
  tk::Interp& tk = tk_;
  const auto pack = [&tk](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  pack(home.child(
           "ttk::label",
           {{"-text", "Open Cash inventory, then hover over your permit during the countdown."}}),
       {"-anchor", "w"});
  capture_button =
      pack(home.child("ttk::button", {{"-text", "Capture permit (5s)"},
                                      {"-command", arm_command(arm_, SetupAction::kCapture)}}),
           {"-anchor", "w", "-pady", 10});
  pack(home.child("ttk::button", {{"-text", "Auto-detect visible shop dialog (5s)"},
                                  {"-command", arm_command(arm_, SetupAction::kDetect)}}),
       {"-anchor", "w", "-pady", 8});
  pack(home.child("ttk::label",
                  {{"-text", "Detect once with the shop-name or unavailable-varn dialog open."},
                   {"-foreground", kMutedColour}}),
       {"-anchor", "w"});
  pack(home.child("ttk::separator", {{"-orient", "horizontal"}}), {"-fill", "x", "-pady", 14});
  pack(home.child("ttk::label", {{"-text", "Run options"}, {"-font", tk::font(13, true)}}),
       {"-anchor", "w", "-pady", List{0, 8}});
  pack(home.child("ttk::label", {{"-text", "Restock: Close Store → OK → reopen attempts."},
                                 {"-foreground", kMutedColour}}),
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

  pack(home.child("ttk::checkbutton", {{"-text", "Use Enter to confirm dialogs"},
                                       {"-style", "Visible.TCheckbutton"},
                                       {"-variable", confirm_enter},
                                       {"-command", tk::Command(change_confirmation_mode)}}),
       {"-anchor", "w", "-pady", 6});
  pack(home.child("ttk::checkbutton", {{"-text", "Keep trying until store setup opens"},
                                       {"-style", "Visible.TCheckbutton"},
                                       {"-variable", until_success}}),
       {"-anchor", "w", "-pady", 8});
  pack(home.child("ttk::label", {{"-text", "Keep trying needs both dialog captures."},
                                 {"-foreground", kMutedColour}}),
       {"-anchor", "w"});
  test_button =
      pack(home.child("ttk::button", {{"-text", "Test one double-click (5s)"},
                                      {"-state", "disabled"},
                                      {"-command", arm_command(arm_, SetupAction::kTest)}}),
           {"-anchor", "w", "-pady", 10});
  pack(home.child("ttk::label", {{"-text", "Keep the game focused. Stop is always available."},
                                 {"-foreground", kMutedColour}}),
       {"-anchor", "w", "-pady", 6});
}

void HomePage::build_loop_panel(Disclosures& disclosures, const std::string& loop_shortcut) {
  const Widget panel =
      disclosures.add(Page::kHome, content_, "Sell-out and relisting loop (optional)");
  tk::Interp& tk = tk_;
  const auto pack = [&tk](const Widget& w, std::vector<tk::Word> placement) {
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
  for (const auto& [action, description] : kLoopCaptureRows) {
    pack(panel.child("ttk::button", {{"-text", "Capture " + std::string(description) + " (5s)"},
                                     {"-command", arm_command(arm_, action)}}),
         {"-anchor", "w", "-pady", 2});
  }
  pack(panel.child("ttk::button", {{"-text", "Capture TO SELL quantity / price reference (5s)"},
                                   {"-command", arm_command(arm_, SetupAction::kLoopSale)}}),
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
  loop_start_button =
      pack(panel.child("ttk::button", {{"-text", std::string(kLoopStartPrefix) + loop_shortcut},
                                       {"-command", arm_command(arm_, SetupAction::kLoopStart)}}),
           {"-anchor", "w", "-pady", 5});
}

}  // namespace varn::ui
