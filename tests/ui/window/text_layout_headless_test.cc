#include "ui/window/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unicode.h"

namespace varn::ui {
namespace {

// 10 pixels per character: widths are easy to reason about.
int ten_per_char(std::string_view text) { return 10 * static_cast<int>(count_code_points(text)); }

struct WrapCase {
  const char* name;
  std::string full;
  int limit;
  std::string expected;
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, BreaksAtWordsWithinTheLimit) {
  EXPECT_EQ(wrap_text(GetParam().full, GetParam().limit, ten_per_char), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    ::testing::Values(
        // "one two" measures exactly 70: a candidate at the limit stays on the line.
        WrapCase{"exact_limit_stays", "one two three", 70, "one two\nthree"},
        WrapCase{"one_pixel_short_breaks", "one two three", 69, "one\ntwo\nthree"},
        WrapCase{"fits_whole", "one two three", 130, "one two three"},
        // The disclosure header's doubled blank after its sign shows as one.
        WrapCase{"runs_of_blanks_become_one", "+  Manual capture (optional)", 1000,
                 "+ Manual capture (optional)"},
        WrapCase{"outer_blanks_dropped", "  padded  ", 1000, "padded"},
        WrapCase{"own_breaks_and_blank_line_kept", "first\n\nsecond line", 1000,
                 "first\n\nsecond line"},
        WrapCase{"trailing_break_kept", "end\n", 1000, "end\n"},
        WrapCase{"long_word_never_split", "incomprehensibilities a", 70,
                 "incomprehensibilities\na"},
        WrapCase{"empty", "", 70, ""},
        WrapCase{"unicode_white_space_splits", "a\u3000\u00a0b\tc", 1000, "a b c"},
        // The middle dot reaches the measure whole: "Loop ·" is 6 characters.
        WrapCase{"middle_dot_kept_whole", "Loop · Ctrl+Alt+L", 60, "Loop ·\nCtrl+Alt+L"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrapText, MeasuresOnlyCandidatesThatJoinAWordToALine) {
  std::vector<std::string> measured;
  const MeasureText record = [&](std::string_view text) {
    measured.emplace_back(text);
    return ten_per_char(text);
  };
  EXPECT_EQ(wrap_text("aa bb\ncc", 40, record), "aa\nbb\ncc");
  // "aa bb" (50 > 40) is measured; "aa", "bb" and "cc" each start a line and never are.
  EXPECT_EQ(measured, std::vector<std::string>{"aa bb"});
}

TEST(PageWidths, FollowTheViewportWithFloors) {
  struct Case {
    int canvas;
    std::optional<int> width;
    int button;
    int check;
  };
  for (const Case& c : {Case{500, 464, 428, 406}, Case{120, 100, 70, 70}, Case{100, 100, 70, 70},
                        Case{99, std::nullopt, 0, 0}, Case{1, std::nullopt, 0, 0}}) {
    SCOPED_TRACE(c.canvas);
    EXPECT_EQ(page_width(c.canvas), c.width);
    if (c.width) {
      EXPECT_EQ(wrap_limit(*c.width, false), c.button);
      EXPECT_EQ(wrap_limit(*c.width, true), c.check);
    }
  }
}

TEST(PageWidths, ATextNeverGetsLessThanTheFloor) {
  for (const auto& [room, width] : {std::pair{570, 570}, {100, 100}, {99, 100}, {-40, 100}}) {
    EXPECT_EQ(text_width(room), width) << room;
  }
}

TEST(PaddingWidths, AddTheLeftAndTheRightSide) {
  struct Case {
    std::vector<int> lengths;
    int padding;  // as a ttk -padding: left top right bottom, right defaulting to left
    int padx;     // as a -padx: left right, right defaulting to left
  };
  for (const Case& c :
       {Case{{}, 0, 0}, Case{{12}, 24, 24}, Case{{0, 10}, 0, 10}, Case{{14, 10}, 28, 24},
        Case{{3, 9, 5}, 8, 12}, Case{{3, 9, 5, 7}, 8, 12}}) {
    SCOPED_TRACE(::testing::PrintToString(c.lengths));
    EXPECT_EQ(padding_width(c.lengths), c.padding);
    EXPECT_EQ(padx_width(c.lengths), c.padx);
  }
}

// The chat box of the Shortcuts page: three columns, a button over two of them and a text over
// all three. `inner` is what the box leaves inside its padding and border.
TEST(RoomInMaster, AGridWidgetGetsWhatTheColumnsItDoesNotSpanLeave) {
  using M = Slot::Manager;
  const std::vector<Slot> box{
      {.manager = M::kGrid, .column = 0, .asked = 104},                   // "Toggle shortcut"
      {.manager = M::kGrid, .column = 1, .margin = 24, .asked = 178},     // its entry, padx 12
      {.manager = M::kGrid, .column = 2, .asked = 115},                   // "Record"
      {.manager = M::kGrid, .column = 0, .asked = 267},                   // "Seconds between ..."
      {.manager = M::kGrid, .column = 1, .margin = 24, .asked = 190},     // its entry, a wider one
      {.manager = M::kGrid, .column = 0, .columnspan = 2, .asked = 600},  // Save
      {.manager = M::kGrid, .column = 0, .columnspan = 3, .asked = 900},  // the text
  };
  const int inner = 570;
  // Each column counts at its widest lone widget; the widget's own column never counts.
  EXPECT_EQ(room_in_master(inner, box, 3), 570 - 214 - 115);
  EXPECT_EQ(room_in_master(inner, box, 0), 570 - 214 - 115);
  // A widget's own margin is part of its room, and spanning widgets widen no column of others.
  EXPECT_EQ(room_in_master(inner, box, 1), 570 - 267 - 115 - 24);
  EXPECT_EQ(room_in_master(inner, box, 2), 570 - 267 - 214);
  EXPECT_EQ(room_in_master(inner, box, 5), 570 - 115);
  EXPECT_EQ(room_in_master(inner, box, 6), 570);
  // Where the others take everything, less than nothing is left (text_width floors a text).
  EXPECT_EQ(room_in_master(300, box, 3), 300 - 329);
}

TEST(RoomInMaster, APackedWidgetGetsWhatTheWidgetsBesideItLeave) {
  using M = Slot::Manager;
  // A heading at the top, three badges packed left (padx 0 6), then a text packed at the top,
  // which Tk places in what the badges leave to their right.
  const std::vector<Slot> frame{
      {.manager = M::kPack, .asked = 400},
      {.manager = M::kPack, .beside = true, .margin = 6, .asked = 150},
      {.manager = M::kPack, .beside = true, .margin = 6, .asked = 160},
      {.manager = M::kPack, .beside = true, .margin = 6, .asked = 170},
      {.manager = M::kPack, .margin = 8, .asked = 500},
  };
  // The heading came before the badges: it has the whole width.
  EXPECT_EQ(room_in_master(600, frame, 0), 600);
  // A badge shares its row with every other badge, before it or after it.
  EXPECT_EQ(room_in_master(600, frame, 1), 600 - 6 - 166 - 176);
  EXPECT_EQ(room_in_master(600, frame, 3), 600 - 6 - 156 - 166);
  // The text takes what the badges packed before it left, less its own padx.
  EXPECT_EQ(room_in_master(600, frame, 4), 600 - 8 - 156 - 166 - 176);
  // A widget placed by another manager has the whole width.
  EXPECT_EQ(room_in_master(600, {Slot{.manager = M::kOther, .asked = 900}}, 0), 600);
}

TEST(WrappedText, NarrowingWrapsAndWideningRejoinsFromTheFullText) {
  WrappedText state;
  const std::string full = "Capture the enabled Open Store button";
  EXPECT_EQ(state.layout(full, 1000, ten_per_char), full);
  const std::string narrow = state.layout(full, 150, ten_per_char);
  EXPECT_EQ(narrow, "Capture the\nenabled Open\nStore button");
  // The widget now shows the wrapped text; a wide layout starts again from the full one.
  EXPECT_EQ(state.layout(narrow, 1000, ten_per_char), full);
  EXPECT_EQ(state.full_text(), full);
}

TEST(WrappedText, ATextTheOwnerSetsBecomesTheNewFullText) {
  WrappedText header;
  const std::string shown = header.layout("+  Pacing help", 1000, ten_per_char);
  EXPECT_EQ(shown, "+ Pacing help");
  // The section opens: its owner sets the "-" form, which the next layout must keep.
  EXPECT_EQ(header.layout("-  Pacing help", 1000, ten_per_char), "- Pacing help");
  EXPECT_EQ(header.full_text(), "-  Pacing help");
  // A button label that names a new shortcut, set while the page was narrow.
  WrappedText button;
  button.layout("Start relisting loop (5s) · Ctrl+Alt+L", 150, ten_per_char);
  EXPECT_EQ(button.layout("Start relisting loop (5s) · Ctrl+Alt+K", 1000, ten_per_char),
            "Start relisting loop (5s) · Ctrl+Alt+K");
}

TEST(WrappedText, TheOwnerSettingTheLastLayoutsTextKeepsTheEarlierFullText) {
  WrappedText state;
  const std::string wrapped = state.layout("alpha beta gamma", 100, ten_per_char);
  ASSERT_EQ(wrapped, "alpha beta\ngamma");
  EXPECT_EQ(state.layout(wrapped, 1000, ten_per_char), "alpha beta gamma");
  EXPECT_EQ(state.full_text(), "alpha beta gamma");
}

}  // namespace
}  // namespace varn::ui
