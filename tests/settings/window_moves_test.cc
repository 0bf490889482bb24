#include "settings/window_moves.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/error.h"
#include "support/refusal.h"

namespace varn {
namespace {

using testing::refusal;

constexpr char kSizeChanged[] =
    "Game size changed. Capture the permit and dialogs at this size again.";

TEST(WindowOffset, ShiftOfTheTopLeftCorner) {
  EXPECT_EQ(window_offset(WindowRect{100, 50, 900, 650}, WindowRect{100, 50, 900, 650}),
            (WindowOffset{0, 0}));
  EXPECT_EQ(window_offset(WindowRect{100, 50, 900, 650}, WindowRect{70, 30, 870, 630}),
            (WindowOffset{-30, -20}));
  EXPECT_EQ(window_offset(WindowRect{-10, -10, 90, 90}, WindowRect{-1930, 5, -1830, 105}),
            (WindowOffset{-1920, 15}));
}

TEST(WindowOffset, RefusesAnotherSizeOrCount) {
  const std::vector<int> base{100, 50, 900, 650};
  const std::vector<std::vector<int>> others{
      {100, 50, 901, 650}, {100, 50, 900, 649}, {}, {100, 50, 900, 650, 1}, {100, 50, 900}};
  for (const auto& other : others) {
    EXPECT_EQ(refusal([&] { window_offset(base, other); }), kSizeChanged);
    EXPECT_EQ(refusal([&] { window_offset(other, base); }), kSizeChanged);
  }
}

TEST(WindowOffset, RefusesAShiftNoScreenCoordinateHolds) {
  constexpr int lo = std::numeric_limits<int>::min();
  constexpr int hi = std::numeric_limits<int>::max();
  EXPECT_EQ(refusal([&] {
              window_offset(WindowRect{lo, 0, lo + 10, 10}, WindowRect{hi - 10, 0, hi, 10});
            }),
            kSizeChanged);
  // Widths that overflow an int are compared exactly, not wrapped into equality.
  EXPECT_EQ(refusal([&] {
              window_offset(WindowRect{lo, 0, hi, 10}, WindowRect{0, 0, -1, 10});
            }),
            kSizeChanged);
}

TEST(MoveCalibration, ShiftsPointsAndKeepsTheRest) {
  DialogCalibration cal;
  cal.header = Point{10, 20};
  cal.sample = PatchSample(48, Rgb{1, 2, 3});
  cal.ok = Point{30, 40};
  const DialogCalibration before = cal;
  const DialogCalibration moved = move_calibration(cal, 5, -3);
  EXPECT_EQ(moved.header, (Point{15, 17}));
  EXPECT_EQ(moved.ok, (Point{35, 37}));
  EXPECT_FALSE(moved.field.has_value());
  EXPECT_EQ(moved.sample, cal.sample);
  EXPECT_EQ(cal, before);
  EXPECT_EQ(move_calibration(moved, -5, 3), cal);
  EXPECT_TRUE(move_calibration(DialogCalibration{}, 5, 5).empty());
}

Json loop_record() {
  return Json::parse(R"({"version": 1, "rect": [100, 50, 900, 650],
    "captures": {"etc": {"point": [120, 60], "sample": [[1, 2, 3]]},
                 "open": {"sample": [], "point": [800, 600], "note": "kept"}},
    "quantity": 5, "price": 1000, "confirm": true, "sale_reference": null})");
}

TEST(MoveLoopCaptures, RebindsAndShiftsEveryPoint) {
  const Json record = loop_record();
  const Json moved = move_loop_captures(record, WindowRect{70, 30, 870, 630});
  EXPECT_EQ(moved.dump(), Json::parse(R"({"version": 1, "rect": [70, 30, 870, 630],
    "captures": {"etc": {"point": [90, 40], "sample": [[1, 2, 3]]},
                 "open": {"sample": [], "point": [770, 580], "note": "kept"}},
    "quantity": 5, "price": 1000, "confirm": true, "sale_reference": null})")
                              .dump());
  EXPECT_EQ(record, loop_record());
  EXPECT_EQ(move_loop_captures(moved, WindowRect{100, 50, 900, 650}), record);
}

TEST(MoveLoopCaptures, EmptyCapturesTakeTheNewRect) {
  Json record = loop_record();
  record["captures"] = Json::object();
  const Json moved = move_loop_captures(record, WindowRect{0, 0, 800, 600});
  EXPECT_EQ(moved["rect"], Json::array({0, 0, 800, 600}));
  EXPECT_EQ(moved["captures"], Json::object());
  for (const char* key : {"version", "quantity", "price", "confirm", "sale_reference"}) {
    EXPECT_EQ(moved[key], record[key]) << key;
  }
}

TEST(MoveLoopCaptures, RefusesUnboundOrResizedRecords) {
  for (const char* rect : {"[]", "[100, 50, 901, 650]", "[100, 50, 900]", "[100, 50.5, 900, 650]",
                           "[true, 50, 900, 650]", "null"}) {
    Json record = loop_record();
    record["rect"] = Json::parse(rect);
    EXPECT_EQ(refusal([&] {
                move_loop_captures(record, WindowRect{0, 0, 800, 600});
              }),
              kSizeChanged)
        << rect;
  }
}

TEST(MoveLoopCaptures, RefusesPointsItCannotMove) {
  for (const char* point : {"[1]", "[1.5, 2]", "[true, 2]", "\"here\"", "[2147483647, 0]"}) {
    Json record = loop_record();
    record["captures"]["etc"]["point"] = Json::parse(point);
    EXPECT_THROW(move_loop_captures(record, WindowRect{101, 50, 901, 650}), ValueError) << point;
  }
}

}  // namespace
}  // namespace varn
