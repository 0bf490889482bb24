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

TEST(TextSpans, TheWidestLineAndTheWidestWord) {
  struct Case {
    const char* text;
    TextSpan span;
    int least;  // least_text_width
  };
  for (const Case& c : {
           Case{"Emergency stop", {140, 90}, 100},  // floored at 100
           Case{"Relisting loop / stop", {210, 90}, 100},
           Case{"Seconds between messages (1–300)", {320, 80}, 100},
           Case{"Record", {60, 60}, 60},  // narrower than 100: never broken
           Case{"Dismiss\nthis message and keep trying", {280, 70}, 100},
           Case{"A verylongunbrokenword here", {270, 200}, 200},  // never below its widest word
           Case{"", {0, 0}, 0},
       }) {
    SCOPED_TRACE(c.text);
    const TextSpan span = text_span(c.text, ten_per_char);
    EXPECT_EQ(span.natural, c.span.natural);
    EXPECT_EQ(span.widest_word, c.span.widest_word);
    EXPECT_EQ(least_text_width(span), c.least);
  }
  EXPECT_EQ(single_spaced("+  Manual   capture\n\n  two  "), "+ Manual capture\n\ntwo");
}

TEST(LabelWraps, TakeTheLabelsOwnPaddingOffAndNeverSplitAWord) {
  const TextSpan span = text_span("Name field: Not needed", ten_per_char);  // widest word 60
  // A plain label inside the room's inset, a badge with its style padding of 8 on either side.
  EXPECT_EQ(label_wrap(300, kTextInset, span), 296);
  EXPECT_EQ(label_wrap(300, 16 + kTextInset, span), 280);
  // Floored at 100, and never below the widest word, which Tk would break inside.
  EXPECT_EQ(label_wrap(50, kTextInset, span), 100);
  EXPECT_EQ(label_wrap(50, kTextInset, text_span("Unbreakablewordhere x", ten_per_char)), 190);
}

TEST(SharedRooms, EachItsNaturalWidthWhereAllFitElseAShareAboveItsLeast) {
  using Needs = std::vector<std::pair<int, int>>;  // (least, natural)
  // Everything fits: natural widths, whatever is left over stays unused.
  EXPECT_EQ(share_room(600, Needs{{100, 200}, {50, 150}, {80, 80}}),
            (std::vector<int>{200, 150, 80}));
  // The fixed one keeps its width; the narrow one stays whole; the widest gives up the rest.
  EXPECT_EQ(share_room(400, Needs{{100, 300}, {50, 90}, {80, 80}}),
            (std::vector<int>{230, 90, 80}));
  // Two that must both break share evenly, the odd pixel to the first.
  EXPECT_EQ(share_room(301, Needs{{100, 300}, {100, 250}}), (std::vector<int>{151, 150}));
  // None goes below its least, even when that is above the even share.
  EXPECT_EQ(share_room(300, Needs{{200, 400}, {50, 300}}), (std::vector<int>{200, 100}));
  // Where even the least widths do not fit, each has its least.
  EXPECT_EQ(share_room(250, Needs{{200, 400}, {80, 80}}), (std::vector<int>{200, 80}));
  EXPECT_EQ(share_room(100, Needs{}), (std::vector<int>{}));
}

// Texts that take less than their share once broken (a text broken for 200 pixels that takes
// 150) leave room that stands the cheapest of the others whole.
TEST(SharedRooms, RoomThatBrokenTextsLeaveStandsAnotherWhole) {
  // Broken for `width`, a text takes its lines' width: here two lines of half its natural width.
  const auto halves = [](int natural) {
    return [natural](int width) { return width >= natural ? natural : natural / 2 + 10; };
  };
  // Three of 260, 250 and 250 in 700: evenly 234, 233, 233, taking 140, 135 and 135. The 250s
  // need 115 more to stand whole, the 260 needs 120: the first 250 stands whole, then the second
  // (the others take 140 and 135 of the 450 left), and the 260 shares what is left, 200.
  std::vector<RowNeed> needs{
      {100, 260, halves(260)}, {100, 250, halves(250)}, {100, 250, halves(250)}};
  EXPECT_EQ(share_room(700, needs), (std::vector<int>{200, 250, 250}));
  // Without a measure of what they take, nothing changes from the even share.
  for (RowNeed& need : needs) need.fitted = {};
  EXPECT_EQ(share_room(700, needs), (std::vector<int>{234, 233, 233}));
  // Where everything fits, or even the least widths do not, the fits play no part.
  EXPECT_EQ(share_room(800, std::vector<RowNeed>{{100, 260, halves(260)}, {80, 80, {}}}),
            (std::vector<int>{260, 80}));
  EXPECT_EQ(share_room(150, std::vector<RowNeed>{{100, 260, halves(260)}, {80, 80, {}}}),
            (std::vector<int>{100, 80}));
}

// The chat box of the Shortcuts page: three columns, a button over two of them and a text over
// all three. `inner` is what the box leaves inside its padding and border.
TEST(RoomsInMaster, AGridWidgetGetsWhatTheColumnsItDoesNotSpanLeave) {
  using M = Slot::Manager;
  const std::vector<Slot> box{
      {.manager = M::kGrid, .column = 0, .natural = 104, .least = 100},  // "Toggle shortcut"
      {.manager = M::kGrid, .column = 1, .margin = 24, .natural = 178, .least = 178},  // entry
      {.manager = M::kGrid, .column = 2, .natural = 115, .least = 115},                // "Record"
      {.manager = M::kGrid, .column = 0, .natural = 267, .least = 104},  // "Seconds between ..."
      {.manager = M::kGrid, .column = 1, .margin = 24, .natural = 190, .least = 190},     // wider
      {.manager = M::kGrid, .column = 0, .columnspan = 2, .natural = 600, .least = 200},  // Save
      {.manager = M::kGrid, .column = 0, .columnspan = 3, .natural = 900, .least = 300},  // text
  };
  // 267 + 214 + 115 = 596 do not fit 570: the text column gives up 26, the fixed ones keep
  // theirs. A widget's own column never counts against it, its own margin does.
  const std::vector<int> rooms = rooms_in_master(570, box);
  EXPECT_EQ(rooms[3], 570 - 214 - 115);
  EXPECT_EQ(rooms[0], 570 - 214 - 115);
  EXPECT_EQ(rooms[1], 570 - 241 - 115 - 24);
  EXPECT_EQ(rooms[2], 570 - 241 - 214);
  // Spanning widgets widen no column of others.
  EXPECT_EQ(rooms[5], 570 - 115);
  EXPECT_EQ(rooms[6], 570);
  // Where everything fits, each has all that the others' natural widths leave.
  EXPECT_EQ(rooms_in_master(700, box)[3], 700 - 214 - 115);
  EXPECT_EQ(rooms_in_master(700, box)[2], 700 - 267 - 214);
  // Where the others take everything, less than nothing is left (text_width floors a text).
  EXPECT_EQ(rooms_in_master(300, box)[3], 300 - 329);
  // A box asks for its widest row with every text unbroken.
  EXPECT_EQ(natural_in_master(box), 900);
  EXPECT_EQ(natural_in_master({box.begin(), box.begin() + 5}), 267 + 214 + 115);
}

TEST(RoomsInMaster, APackedWidgetGetsWhatTheWidgetsBesideItLeave) {
  using M = Slot::Manager;
  // A heading at the top, three badges packed left (padx 0 6), then a text packed at the top,
  // which Tk places in what the badges leave to their right.
  const std::vector<Slot> frame{
      {.manager = M::kPack, .natural = 400, .least = 100},
      {.manager = M::kPack, .beside = true, .margin = 6, .natural = 150, .least = 100},
      {.manager = M::kPack, .beside = true, .margin = 6, .natural = 160, .least = 100},
      {.manager = M::kPack, .beside = true, .margin = 6, .natural = 170, .least = 100},
      {.manager = M::kPack, .margin = 8, .natural = 500, .least = 100},
  };
  // Everything fits in 600: the heading came before the badges and has the whole width; a badge
  // shares its row with every other badge, before it or after it; the text takes what the badges
  // packed before it left, less its own padx.
  std::vector<int> rooms = rooms_in_master(600, frame);
  EXPECT_EQ(rooms[0], 600);
  EXPECT_EQ(rooms[1], 600 - 6 - 166 - 176);
  EXPECT_EQ(rooms[3], 600 - 6 - 156 - 166);
  EXPECT_EQ(rooms[4], 600 - 8 - 156 - 166 - 176);
  // In 420 the badges (156, 166 and 176 with their padx) share it: 140 each, and every badge
  // fits inside the row whatever the others were given before.
  rooms = rooms_in_master(420, frame);
  EXPECT_EQ(rooms[1], 420 - 6 - 140 - 140);
  EXPECT_EQ(rooms[2], 420 - 6 - 140 - 140);
  EXPECT_EQ(rooms[3], 420 - 6 - 140 - 140);
  EXPECT_EQ(natural_in_master(frame), 156 + 166 + 176 + 508);
  // A widget placed by another manager has the whole width and widens nothing.
  EXPECT_EQ(rooms_in_master(600, {Slot{.manager = M::kOther, .natural = 900}})[0], 600);
  EXPECT_EQ(natural_in_master({Slot{.manager = M::kOther, .natural = 900}}), 0);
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
