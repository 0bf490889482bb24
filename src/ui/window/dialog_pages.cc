#include "ui/window/dialog_pages.h"

#include <string>
#include <string_view>

#include "ui/tk/look.h"
#include "ui/window/page_building.h"
#include "ui/window/shell.h"

namespace varn::ui {

namespace {

using tk::List;
using tk::Widget;

}  // namespace

NamePage::NamePage(tk::Interp& tk, const Widget& content, Disclosures& disclosures,
                   const Json& preferences, const ArmControl& arm)
    : auto_enabled(tk, preferences.at("auto_enabled").get<bool>()),
      store_name(tk, preferences.at("store_name").get<std::string>()),
      dialog_hint(tk, kDialogHintText),
      store_name_input(tk, "") {
  build(tk, content, disclosures, arm);
}

RetryPage::RetryPage(tk::Interp& tk, const Widget& content, Disclosures& disclosures,
                     const Json& preferences, const ArmControl& arm)
    : retry_enabled(tk, preferences.at("retry_enabled").get<bool>()),
      retry_hint(tk, kRetryHintText),
      mouse_capture_button(tk, "") {
  build(tk, content, disclosures, arm);
}

void NamePage::build(tk::Interp& tk, const Widget& name, Disclosures& disclosures,
                     const ArmControl& arm) {
  const auto pack = [&tk](const Widget& w, std::vector<tk::Word> placement) {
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
                                  {"-command", arm_command(arm, SetupAction::kDetect)}}),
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

  const Widget manual = disclosures.add(Page::kStoreName, name, "Manual capture (optional)");
  struct Row {
    SetupAction action;
    const char* title;
    const char* instruction;
  };
  for (const Row& row :
       {Row{SetupAction::kHeader, "1. Capture dialog header",
            "Hover over the center of the title: Please enter the name of your store."},
        Row{SetupAction::kField, "2. Capture name field", "Hover inside the empty white text box."},
        Row{SetupAction::kOk, "3. Capture OK button",
            "Hover over the center of the orange OK button."}}) {
    const Widget button =
        pack(manual.child("ttk::button", {{"-text", std::string(row.title) + " (5s)"},
                                          {"-command", arm_command(arm, row.action)}}),
             {"-anchor", "w", "-pady", List{8, 2}});
    if (row.action != SetupAction::kHeader) mouse_capture_buttons.push_back(button);
    pack(manual.child("ttk::label", {{"-text", row.instruction},
                                     {"-wraplength", kLabelWrapLength},
                                     {"-foreground", kMutedColour}}),
         {"-anchor", "w"});
  }
  pack(name.child("ttk::label", {{"-wraplength", 640}, {"-textvariable", dialog_hint}}),
       {"-anchor", "w", "-pady", 10});
  pack(name.child("ttk::label", {{"-text", "Detect again if the game or dialog moves."},
                                 {"-foreground", kMutedColour}}),
       {"-anchor", "w"});
}

void RetryPage::build(tk::Interp& tk, const Widget& retry, Disclosures& disclosures,
                      const ArmControl& arm) {
  const auto pack = [&tk](const Widget& w, std::vector<tk::Word> placement) {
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
                                   {"-command", arm_command(arm, SetupAction::kDetect)}}),
       {"-anchor", "w", "-pady", 8});
  pack(retry.child("ttk::label", {{"-text", "Detect with the unavailable-varn message open."}}),
       {"-anchor", "w", "-pady", 10});
  pack(retry.child("ttk::checkbutton", {{"-text", "Dismiss this message and keep trying"},
                                        {"-style", "Visible.TCheckbutton"},
                                        {"-variable", retry_enabled}}),
       {"-anchor", "w", "-pady", 8});
  const Widget manual = disclosures.add(Page::kRetryPopup, retry, "Manual capture (optional)");
  pack(manual.child("ttk::button", {{"-text", "1. Capture failure message · 5s"},
                                    {"-command", arm_command(arm, SetupAction::kRetryHeader)}}),
       {"-anchor", "w", "-pady", 8});
  pack(manual.child("ttk::label", {{"-text", "Hover over the center of the failure MESSAGE TEXT."},
                                   {"-foreground", kMutedColour}}),
       {"-anchor", "w"});
  mouse_capture_button =
      pack(manual.child("ttk::button", {{"-text", "2. Capture failure OK button (mouse mode only)"},
                                        {"-command", arm_command(arm, SetupAction::kRetryOk)}}),
           {"-anchor", "w", "-pady", 8});
  pack(manual.child("ttk::label",
                    {{"-text", "Hover over the center of this popup’s orange OK button."},
                     {"-foreground", kMutedColour}}),
       {"-anchor", "w"});
  pack(retry.child("ttk::label", {{"-wraplength", 620}, {"-textvariable", retry_hint}}),
       {"-anchor", "w", "-pady", 14});
  pack(retry.child("ttk::label",
                   {{"-text", "Known message: dismiss and retry. Unknown dialogs stop the run."},
                    {"-foreground", kMutedColour}}),
       {"-anchor", "w"});
}

}  // namespace varn::ui
