// The Store name and Retry popup pages: each with its capture details, the dialog detection, its
// switch, its manual captures in a closed section and its hint. The mouse-mode capture buttons
// (name field and OK, failure OK) are the ones the Enter confirmation disables.
//
//   NamePage name(tk, shell.page(Page::kStoreName), disclosures, core.preferences, arm);
//   RetryPage retry(tk, shell.page(Page::kRetryPopup), disclosures, core.preferences, arm);
//   name.capture_details.at("name_ok");   // the label the capture indicators redraw
//
// Each page owns its variables and widgets; its buttons arm their actions through `arm`.
#pragma once

#include <vector>

#include "core/json.h"
#include "ui/tk/interp.h"
#include "ui/tk/variable.h"
#include "ui/tk/widget.h"
#include "ui/window/controls.h"
#include "ui/window/disclosures.h"
#include "ui/window/registry.h"

namespace varn::ui {

inline constexpr const char* kDialogHintText =
    "Not configured. Capture or auto-detect the store-name message.";
inline constexpr const char* kRetryHintText =
    "Not configured. Capture or auto-detect the failure message.";

class NamePage {
 public:
  NamePage(tk::Interp& tk, const tk::Widget& content, Disclosures& disclosures,
           const Json& preferences, const ArmControl& arm);
  NamePage(const NamePage&) = delete;
  NamePage& operator=(const NamePage&) = delete;

  tk::BoolVar auto_enabled;
  tk::StringVar store_name;
  tk::StringVar dialog_hint;
  tk::Widget store_name_input;
  Registry<tk::Widget> capture_details;           // "name_header", "name_field", "name_ok"
  std::vector<tk::Widget> mouse_capture_buttons;  // name field, OK button

 private:
  void build(tk::Interp& tk, const tk::Widget& name, Disclosures& disclosures,
             const ArmControl& arm);
};

class RetryPage {
 public:
  RetryPage(tk::Interp& tk, const tk::Widget& content, Disclosures& disclosures,
            const Json& preferences, const ArmControl& arm);
  RetryPage(const RetryPage&) = delete;
  RetryPage& operator=(const RetryPage&) = delete;

  tk::BoolVar retry_enabled;
  tk::StringVar retry_hint;
  Registry<tk::Widget> capture_details;  // "retry_header", "retry_ok"
  tk::Widget mouse_capture_button;       // the failure OK button

 private:
  void build(tk::Interp& tk, const tk::Widget& retry, Disclosures& disclosures,
             const ArmControl& arm);
};

}  // namespace varn::ui
