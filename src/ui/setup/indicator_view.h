// The capture indicators: the badge row of the status card (permit, store-name dialog, failure
// popup), one detail label per capture on the Store name and Retry popup pages, and the state of
// the buttons that capture the mouse-only points. What they show is a pure function of the six
// capture flags and the confirmation mode; apply_indicators then hands it to the window's widgets
// in one pass.
//
//   CaptureIndicators flags = capture_indicators(target, dialog_cal, dialog_target, retry_cal,
//                                                retry_target, capture_window_valid);
//   IndicatorView view = render_indicators(flags, confirm_enter.get(),
//                                          target && !capture_window_valid);
//   apply_indicators(view, widgets);
//   // view.badges[1].look: {"Store name: Not captured (2/3)", LabelStyle::kMissing}
//
// In Enter mode the name field and both OK buttons are not needed: their details read "Not
// needed" in the optional style and the badges count the message captures alone.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "settings/dialog_captures.h"
#include "ui/ports/controls.h"

namespace varn::ui {

// One capture flag; the order of `CaptureIndicators`. Names: "permit", "name_header", ...
enum class CaptureKey { kPermit, kNameHeader, kNameField, kNameOk, kRetryHeader, kRetryOk };
std::string_view capture_key_name(CaptureKey key);

// One badge of the status card. Names: "permit", "name", "retry".
enum class Badge { kPermit, kName, kRetry };
std::string_view badge_name(Badge badge);

// The ttk label styles of the indicators: "Captured.TLabel", "Missing.TLabel", "Optional.TLabel".
enum class LabelStyle { kCaptured, kMissing, kOptional };
std::string_view label_style_name(LabelStyle style);

// A label's text and style, set together in one configure call.
struct LabelLook {
  std::string text;
  LabelStyle style = LabelStyle::kMissing;
  friend bool operator==(const LabelLook&, const LabelLook&) = default;
};

struct DetailView {
  CaptureKey key;
  LabelLook look;
  friend bool operator==(const DetailView&, const DetailView&) = default;
};

struct BadgeView {
  Badge badge;
  LabelLook look;
  friend bool operator==(const BadgeView&, const BadgeView&) = default;
};

struct IndicatorView {
  std::array<DetailView, 6> details;  // in CaptureKey order
  WidgetState mouse_capture_buttons = WidgetState::kDisabled;
  std::array<BadgeView, 3> badges;  // permit, name, retry
  friend bool operator==(const IndicatorView&, const IndicatorView&) = default;
};

// What the indicators show for `flags` in Enter mode (`enter_mode` true) or mouse mode.
// `window_lost`: a permit is captured but the last window check failed; the permit badge then asks
// for a new capture ("Permit: Capture again").
IndicatorView render_indicators(const CaptureIndicators& flags, bool enter_mode, bool window_lost);

// The indicator widgets as the window holds them. Every call may throw TkError.
class IndicatorWidgets {
 public:
  virtual ~IndicatorWidgets() = default;
  // Configures the detail label of `key` with the text and style at once; a key the window shows
  // no label for is ignored.
  virtual void show_detail(CaptureKey key, const LabelLook& look) = 0;
  // Configures every button of `mouse_capture_buttons` with `state`.
  virtual void set_mouse_capture_buttons(WidgetState state) = 0;
  virtual void show_badge(Badge badge, const LabelLook& look) = 0;
};

// The details in order, then the mouse-capture buttons, then the badges in order. Errors pass on.
void apply_indicators(const IndicatorView& view, IndicatorWidgets& widgets);

}  // namespace varn::ui
