#include "ui/setup/indicator_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/setup/recording_widgets.h"

namespace varn::ui {
namespace {

constexpr LabelStyle C = LabelStyle::kCaptured;
constexpr LabelStyle M = LabelStyle::kMissing;
constexpr LabelStyle O = LabelStyle::kOptional;

struct Row {
  const char* name;
  CaptureIndicators flags;
  bool enter;
  bool lost;
  std::vector<LabelLook> badges;   // permit, name, retry
  std::vector<LabelLook> details;  // permit, name_header, name_field, name_ok, retry_header, ok
  WidgetState buttons;
};

const CaptureIndicators kNone{};
const CaptureIndicators kAll{true, true, true, true, true, true};
const CaptureIndicators kMessages{true, true, false, false, true, false};
const CaptureIndicators kNameNoOk{true, true, true, false, false, false};

const Row kRows[] = {
    {"NothingMouse",
     kNone,
     false,
     false,
     {{"Permit: Not captured", M},
      {"Store name: Not captured (0/3)", M},
      {"Retry popup: Not captured (0/2)", M}},
     {{"Permit: Not captured", M},
      {"Message: Not captured", M},
      {"Name field: Not captured", M},
      {"OK button: Not captured", M},
      {"Message: Not captured", M},
      {"OK button: Not captured", M}},
     WidgetState::kNormal},
    {"NothingEnter",
     kNone,
     true,
     false,
     {{"Permit: Not captured", M},
      {"Store name: Not captured (0/1)", M},
      {"Retry popup: Not captured (0/1)", M}},
     {{"Permit: Not captured", M},
      {"Message: Not captured", M},
      {"Name field: Not needed", O},
      {"OK button: Not needed", O},
      {"Message: Not captured", M},
      {"OK button: Not needed", O}},
     WidgetState::kDisabled},
    {"MessagesEnter",
     kMessages,
     true,
     false,
     {{"Permit: Captured", C},
      {"Store name: Captured (1/1)", C},
      {"Retry popup: Captured (1/1)", C}},
     {{"Permit: Captured", C},
      {"Message: Captured", C},
      {"Name field: Not needed", O},
      {"OK button: Not needed", O},
      {"Message: Captured", C},
      {"OK button: Not needed", O}},
     WidgetState::kDisabled},
    {"MessagesMouse",
     kMessages,
     false,
     false,
     {{"Permit: Captured", C},
      {"Store name: Not captured (1/3)", M},
      {"Retry popup: Not captured (1/2)", M}},
     {{"Permit: Captured", C},
      {"Message: Captured", C},
      {"Name field: Not captured", M},
      {"OK button: Not captured", M},
      {"Message: Captured", C},
      {"OK button: Not captured", M}},
     WidgetState::kNormal},
    {"FieldWithoutOkMouse",
     kNameNoOk,
     false,
     false,
     {{"Permit: Captured", C},
      {"Store name: Not captured (2/3)", M},
      {"Retry popup: Not captured (0/2)", M}},
     {{"Permit: Captured", C},
      {"Message: Captured", C},
      {"Name field: Captured", C},
      {"OK button: Not captured", M},
      {"Message: Not captured", M},
      {"OK button: Not captured", M}},
     WidgetState::kNormal},
    {"AllMouse",
     kAll,
     false,
     false,
     {{"Permit: Captured", C},
      {"Store name: Captured (3/3)", C},
      {"Retry popup: Captured (2/2)", C}},
     {{"Permit: Captured", C},
      {"Message: Captured", C},
      {"Name field: Captured", C},
      {"OK button: Captured", C},
      {"Message: Captured", C},
      {"OK button: Captured", C}},
     WidgetState::kNormal},
    // The window check failed: every flag is false and the permit badge asks for a new capture.
    {"WindowLostEnter",
     kNone,
     true,
     true,
     {{"Permit: Capture again", M},
      {"Store name: Not captured (0/1)", M},
      {"Retry popup: Not captured (0/1)", M}},
     {{"Permit: Not captured", M},
      {"Message: Not captured", M},
      {"Name field: Not needed", O},
      {"OK button: Not needed", O},
      {"Message: Not captured", M},
      {"OK button: Not needed", O}},
     WidgetState::kDisabled},
    {"WindowLostMouse",
     kNone,
     false,
     true,
     {{"Permit: Capture again", M},
      {"Store name: Not captured (0/3)", M},
      {"Retry popup: Not captured (0/2)", M}},
     {{"Permit: Not captured", M},
      {"Message: Not captured", M},
      {"Name field: Not captured", M},
      {"OK button: Not captured", M},
      {"Message: Not captured", M},
      {"OK button: Not captured", M}},
     WidgetState::kNormal},
};

class IndicatorViewTest : public ::testing::TestWithParam<Row> {};

TEST_P(IndicatorViewTest, RendersTheTextsAndStylesOfTheMode) {
  const Row& row = GetParam();
  const IndicatorView view = render_indicators(row.flags, row.enter, row.lost);
  std::vector<LabelLook> badges, details;
  for (const BadgeView& b : view.badges) badges.push_back(b.look);
  for (const DetailView& d : view.details) details.push_back(d.look);
  EXPECT_EQ(badges, row.badges);
  EXPECT_EQ(details, row.details);
  EXPECT_EQ(view.mouse_capture_buttons, row.buttons);
}

INSTANTIATE_TEST_SUITE_P(Table, IndicatorViewTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IndicatorView, KeysAndStylesCarryTheWindowsNames) {
  const IndicatorView view = render_indicators(kNone, true, false);
  std::vector<std::string> keys;
  for (const DetailView& d : view.details) keys.emplace_back(capture_key_name(d.key));
  EXPECT_EQ(keys, (std::vector<std::string>{"permit", "name_header", "name_field", "name_ok",
                                            "retry_header", "retry_ok"}));
  std::vector<std::string> badges;
  for (const BadgeView& b : view.badges) badges.emplace_back(badge_name(b.badge));
  EXPECT_EQ(badges, (std::vector<std::string>{"permit", "name", "retry"}));
  EXPECT_EQ(label_style_name(C), "Captured.TLabel");
  EXPECT_EQ(label_style_name(M), "Missing.TLabel");
  EXPECT_EQ(label_style_name(O), "Optional.TLabel");
  EXPECT_EQ(widget_state_name(WidgetState::kNormal), "normal");
  EXPECT_EQ(widget_state_name(WidgetState::kDisabled), "disabled");
}

TEST(IndicatorView, ApplyConfiguresDetailsThenButtonsThenBadgesOnceEach) {
  const IndicatorView view = render_indicators(kNameNoOk, false, false);
  test::RecordingIndicators widgets;
  apply_indicators(view, widgets);
  EXPECT_EQ(widgets.calls, (std::vector<std::string>{
                               "detail permit", "detail name_header", "detail name_field",
                               "detail name_ok", "detail retry_header", "detail retry_ok",
                               "buttons normal", "badge permit", "badge name", "badge retry"}));
  EXPECT_EQ(widgets.details.at(CaptureKey::kNameField), (LabelLook{"Name field: Captured", C}));
  EXPECT_EQ(widgets.badge_texts(),
            (std::vector<std::string>{"Permit: Captured", "Store name: Not captured (2/3)",
                                      "Retry popup: Not captured (0/2)"}));
}

}  // namespace
}  // namespace varn::ui
