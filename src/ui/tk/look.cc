#include "ui/tk/look.h"

#include "ui/tk/icons.h"
#include "ui/tk/interp.h"
#include "ui/tk/style.h"
#include "ui/tk/widget.h"

namespace varn::tk {

List font(int points, bool bold) {
  if (bold) return List{kFontFamily, points, "bold"};
  return List{kFontFamily, points};
}

void configure_window_look(Interp& tk) {
  using namespace palette;
  // The root window's classic background, behind every themed widget.
  tk.root().configure({{"-background", kSurface}});

  Style style(tk);
  style.theme_use("clam");
  style.configure(".", {{"-font", font(11)}, {"-background", kSurface}, {"-foreground", kText}});
  style.configure("TNotebook", {{"-background", kSurface}, {"-borderwidth", 0}});
  style.configure("TNotebook.Tab", {{"-padding", List{18, 9}}, {"-background", kTab}});
  style.map("TNotebook.Tab", {{"-background", {{"selected", kWhite}}}});
  style.configure("Card.TFrame", {{"-background", kCard}});
  style.configure("Card.TLabel", {{"-background", kCard}});
  style.configure("Muted.TLabel", {{"-background", kCard}, {"-foreground", kMutedText}});
  style.configure("Captured.TLabel", {{"-background", kCaptured},
                                      {"-foreground", kCapturedText},
                                      {"-font", font(9, true)},
                                      {"-padding", List{8, 5}}});
  style.configure("Missing.TLabel", {{"-background", kMissing},
                                     {"-foreground", kMissingText},
                                     {"-font", font(9, true)},
                                     {"-padding", List{8, 5}}});
  style.configure("Optional.TLabel", {{"-background", kOptional},
                                      {"-foreground", kNavText},
                                      {"-font", font(9)},
                                      {"-padding", List{8, 5}}});
  style.configure("TButton", {{"-padding", List{12, 8}},
                              {"-background", kButton},
                              {"-borderwidth", 1},
                              {"-focuscolor", kFocus},
                              {"-focusthickness", 2}});
  style.map("TButton", {{"-background", {{"active", kButtonActive}}}});
  style.configure("Primary.TButton", {{"-background", kAccent},
                                      {"-foreground", "white"},
                                      {"-font", font(11, true)},
                                      {"-padding", List{16, 12}}});
  style.map("Primary.TButton",
            {{"-background", {{"active", kAccentActive}, {"disabled", kAccentDisabled}}}});
  style.configure("Stop.TButton",
                  {{"-background", kStop}, {"-foreground", kStopText}, {"-padding", List{16, 12}}});
  style.configure("TEntry",
                  {{"-padding", 7}, {"-fieldbackground", kField}, {"-foreground", kText}});
  style.configure("TSpinbox", {{"-fieldbackground", kField}, {"-foreground", kText}});
  style.configure("TCombobox", {{"-fieldbackground", kField}, {"-foreground", kText}});
  style.map("TEntry", {{"-bordercolor", {{"focus", kAccent}}}});
  style.map("TSpinbox", {{"-bordercolor", {{"focus", kAccent}}}});
  configure_visible_checkboxes(tk, style);
  style.configure("Shell.TFrame", {{"-background", kHeader}});
  style.configure("Brand.TLabel",
                  {{"-background", kHeader}, {"-foreground", kWhite}, {"-font", font(22, true)}});
  style.configure("BrandMuted.TLabel",
                  {{"-background", kHeader}, {"-foreground", kBrandMutedText}});
  style.configure("Nav.TButton", {{"-background", kSurface},
                                  {"-foreground", kNavText},
                                  {"-anchor", "center"},
                                  {"-justify", "center"},
                                  {"-padding", List{6, 5}},
                                  {"-font", font(9, true)}});
  style.map("Nav.TButton",
            {{"-background", {{"active", kHighlight}}}, {"-foreground", {{"active", kFocus}}}});
  style.configure("Selected.Nav.TButton", {{"-background", kHighlight}, {"-foreground", kFocus}});
  style.configure("Quiet.TButton", {{"-background", kSurface}, {"-padding", List{10, 7}}});
  style.configure("Status.TFrame",
                  {{"-background", kCard}, {"-borderwidth", 1}, {"-relief", "solid"}});
  // The page notebook is switched only by the program: its tabs are neither drawn nor sized.
  style.layout("Pages.TNotebook.Tab", {});
}

}  // namespace varn::tk
