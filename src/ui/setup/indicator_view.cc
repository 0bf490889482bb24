#include "ui/setup/indicator_view.h"

#include <cstddef>

namespace varn::ui {
namespace {

struct DetailRow {
  CaptureKey key;
  const char* name;
  bool mouse_only;  // not needed in Enter mode
};

constexpr std::array<DetailRow, 6> kDetails{{
    {CaptureKey::kPermit, "Permit", false},
    {CaptureKey::kNameHeader, "Message", false},
    {CaptureKey::kNameField, "Name field", true},
    {CaptureKey::kNameOk, "OK button", true},
    {CaptureKey::kRetryHeader, "Message", false},
    {CaptureKey::kRetryOk, "OK button", true},
}};

bool flag(const CaptureIndicators& flags, CaptureKey key) {
  switch (key) {
    case CaptureKey::kPermit:
      return flags.permit;
    case CaptureKey::kNameHeader:
      return flags.name_header;
    case CaptureKey::kNameField:
      return flags.name_field;
    case CaptureKey::kNameOk:
      return flags.name_ok;
    case CaptureKey::kRetryHeader:
      return flags.retry_header;
    case CaptureKey::kRetryOk:
      return flags.retry_ok;
  }
  return false;
}

std::string captured_text(bool captured) { return captured ? "Captured" : "Not captured"; }

LabelStyle captured_style(bool captured) {
  return captured ? LabelStyle::kCaptured : LabelStyle::kMissing;
}

// A dialog badge: "<title>: Captured (n/n)" or "<title>: Not captured (count/total)".
BadgeView dialog_badge(Badge badge, const char* title, int count, int total) {
  const bool captured = count == total;
  return {badge,
          {std::string(title) + ": " + captured_text(captured) + " (" + std::to_string(count) +
               "/" + std::to_string(total) + ")",
           captured_style(captured)}};
}

}  // namespace

std::string_view capture_key_name(CaptureKey key) {
  switch (key) {
    case CaptureKey::kPermit:
      return "permit";
    case CaptureKey::kNameHeader:
      return "name_header";
    case CaptureKey::kNameField:
      return "name_field";
    case CaptureKey::kNameOk:
      return "name_ok";
    case CaptureKey::kRetryHeader:
      return "retry_header";
    case CaptureKey::kRetryOk:
      return "retry_ok";
  }
  return "";
}

std::string_view badge_name(Badge badge) {
  switch (badge) {
    case Badge::kPermit:
      return "permit";
    case Badge::kName:
      return "name";
    case Badge::kRetry:
      return "retry";
  }
  return "";
}

std::string_view label_style_name(LabelStyle style) {
  switch (style) {
    case LabelStyle::kCaptured:
      return "Captured.TLabel";
    case LabelStyle::kMissing:
      return "Missing.TLabel";
    case LabelStyle::kOptional:
      return "Optional.TLabel";
  }
  return "";
}

IndicatorView render_indicators(const CaptureIndicators& flags, bool enter_mode, bool window_lost) {
  IndicatorView view;
  for (std::size_t i = 0; i < kDetails.size(); ++i) {
    const DetailRow& row = kDetails[i];
    if (enter_mode && row.mouse_only) {
      view.details[i] = {row.key, {std::string(row.name) + ": Not needed", LabelStyle::kOptional}};
    } else {
      const bool captured = flag(flags, row.key);
      view.details[i] = {
          row.key,
          {std::string(row.name) + ": " + captured_text(captured), captured_style(captured)}};
    }
  }
  view.mouse_capture_buttons = enter_mode ? WidgetState::kDisabled : WidgetState::kNormal;

  // The permit badge: its one flag is false whenever the window was lost, so "Capture again" is
  // always in the missing style.
  view.badges[0] = {
      Badge::kPermit,
      {window_lost ? "Permit: Capture again" : "Permit: " + captured_text(flags.permit),
       captured_style(flags.permit)}};
  if (enter_mode) {
    view.badges[1] = dialog_badge(Badge::kName, "Store name", flags.name_header, 1);
    view.badges[2] = dialog_badge(Badge::kRetry, "Retry popup", flags.retry_header, 1);
  } else {
    view.badges[1] = dialog_badge(Badge::kName, "Store name",
                                  flags.name_header + flags.name_field + flags.name_ok, 3);
    view.badges[2] =
        dialog_badge(Badge::kRetry, "Retry popup", flags.retry_header + flags.retry_ok, 2);
  }
  return view;
}

void apply_indicators(const IndicatorView& view, IndicatorWidgets& widgets) {
  for (const DetailView& detail : view.details) widgets.show_detail(detail.key, detail.look);
  widgets.set_mouse_capture_buttons(view.mouse_capture_buttons);
  for (const BadgeView& badge : view.badges) widgets.show_badge(badge.badge, badge.look);
}

}  // namespace varn::ui
