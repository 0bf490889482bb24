#include "ui/window/shortcuts_page.h"

#include <utility>

#include "ui/tk/look.h"
#include "ui/window/page_building.h"

namespace varn::ui {

namespace {

using tk::List;
using tk::Widget;

std::vector<tk::StringVar> action_variables(tk::Interp& tk, const ShortcutsInForce& shortcuts) {
  std::vector<tk::StringVar> variables;
  for (const Hotkey& action : shortcuts.actions) variables.emplace_back(tk, action.label);
  return variables;
}

}  // namespace

ShortcutsPage::ShortcutsPage(tk::Interp& tk, const Widget& content,
                             const ShortcutsInForce& shortcuts, const VariableSeeds& seeds,
                             const WindowControls& controls)
    : shortcut_vars(action_variables(tk, shortcuts)),
      loop_shortcut(tk, shortcuts.loop.label),
      active_hotkeys(tk),
      pickup_shortcut(tk, seeds.pickup_shortcut),
      pickup_rate(tk, seeds.pickup_rate),
      pickup_warning(tk),
      chat_shortcut(tk, seeds.chat_shortcut),
      chat_interval(tk, seeds.chat_interval) {
  build(tk, content, controls);
}

void ShortcutsPage::build(tk::Interp& tk, const Widget& settings, const WindowControls& controls) {
  const auto pack = [&tk](const Widget& w, std::vector<tk::Word> placement) {
    return place(tk, "pack", w, std::move(placement));
  };
  const auto record = [&controls](int index) {
    return tk::Command([record = controls.record_hotkey, index] { record(index); });
  };
  pack(settings.child("ttk::label", {{"-text", "Choose your keys"}, {"-font", tk::font(14, true)}}),
       {"-anchor", "w", "-pady", List{0, 8}});
  pack(settings.child(
           "ttk::label",
           {{"-text", "Type a combination or record it, then apply. Your choices are saved."}}),
       {"-anchor", "w", "-pady", List{0, 12}});
  const Widget shortcuts = pack(settings.child("ttk::frame"), {"-anchor", "w"});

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
  pack(settings.child("ttk::button", {{"-text", "Apply & save shortcuts"},
                                      {"-command", tk::Command(controls.apply_hotkeys)}}),
       {"-anchor", "w", "-pady", 14});
  // The summary is written once run control's shortcut settings exist.
  pack(settings.child("ttk::label", {{"-textvariable", active_hotkeys}, {"-wraplength", 640}}),
       {"-anchor", "w", "-pady", 8});
  pack(settings.child("ttk::label",
                      {{"-text",
                        "Press once. Stop cancels. Avoid shortcuts already used by the game.\nEsc "
                        "cancels recording. F-keys may trigger laptop functions."},
                       {"-foreground", kMutedColour}}),
       {"-anchor", "w", "-pady", 10});

  const Widget pickup =
      pack(settings.child("ttk::labelframe", {{"-text", "Pickup · Z"}, {"-padding", 12}}),
           {"-fill", "x", "-pady", 12});
  const auto grid = [&tk](const Widget& w, std::vector<tk::Word> placement) {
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
  grid(pickup.child("ttk::button", {{"-text", "Save pickup settings"},
                                    {"-command", tk::Command(controls.save_pickup)}}),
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
  grid(chat.child("ttk::button",
                  {{"-text", "Save chat settings"}, {"-command", tk::Command(controls.save_chat)}}),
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

}  // namespace varn::ui
