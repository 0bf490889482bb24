// The shared dialog observation: one capture around both handlers' header points, its box and its
// limits, the samples cut from it, and when it is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "session/click_session.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::FakeClock;
using ::varn::testing::FakeDesktop;
using ::varn::testing::game_target;

// Captures whose pixel (x, y) has the colour (x mod 256, y mod 256, x / 256), so every sample
// entry names the frame point it was read from.
class CoordinateDesktop : public FakeDesktop {
 public:
  using FakeDesktop::FakeDesktop;
  ScreenFrame region(int left, int top, int width, int height) override {
    regions.push_back({left, top, width, height});
    ScreenFrame frame{width, height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        frame.bgra[at] = static_cast<std::uint8_t>(x / 256);
        frame.bgra[at + 1] = static_cast<std::uint8_t>(y % 256);
        frame.bgra[at + 2] = static_cast<std::uint8_t>(x % 256);
      }
    }
    return frame;
  }
};

Rgb at_point(int x, int y) { return {x % 256, y % 256, x / 256}; }

class DialogObservationTest : public ::testing::Test {
 protected:
  DialogObservationTest() : desktop(clock), session(desktop, clock.as_clock()) {
    session.start(game_target(), 4, 20);
  }

  void arm(Point name_header, Point retry_header) {
    DialogCalibration name = ::varn::testing::name_calibration();
    name.header = name_header;
    DialogCalibration retry = ::varn::testing::retry_calibration();
    retry.header = retry_header;
    session.auto_name = std::make_unique<AutoName>(desktop, game_target(), name, "Varn",
                                                   session.stop_keys, clock.as_clock());
    session.auto_retry = std::make_unique<AutoRetry>(desktop, game_target(), retry,
                                                     session.stop_keys, clock.as_clock());
  }

  FakeClock clock;
  CoordinateDesktop desktop;
  ClickSession session;
};

TEST_F(DialogObservationTest, OneCaptureCoversBothHeaders) {
  arm({500, 300}, {600, 305});
  const DialogObservation* seen = session.dialog_observation();
  ASSERT_NE(seen, nullptr);
  EXPECT_THAT(desktop.regions, ElementsAre(std::array<int, 4>{445, 291, 211, 24}));
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ(seen->begin()[0].header, (Point{500, 300}));  // the name handler's first
  EXPECT_EQ(seen->begin()[1].header, (Point{600, 305}));
  const PatchSample& name = *seen->find({500, 300});
  const PatchSample& retry = *seen->find({600, 305});
  ASSERT_EQ(name.size(), 48u);
  ASSERT_EQ(retry.size(), 48u);
  EXPECT_EQ(name[0], at_point(0, 0));
  EXPECT_EQ(retry[0], at_point(100, 5));
  // Row-major on the patch grid: 12 columns 10 px apart, 4 rows 6 px apart.
  EXPECT_EQ(name[11], at_point(110, 0));
  EXPECT_EQ(name[12], at_point(0, 6));
  EXPECT_EQ(retry[47], at_point(210, 23));
  EXPECT_EQ(desktop.patch_calls, 0);
}

struct BoxCase {
  const char* name;
  int dx;  // retry header minus name header
  int dy;
  bool captured;
  int width;
  int height;
};

class ObservationBoxTest : public DialogObservationTest,
                           public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ObservationBoxTest, LimitsAreStrict) {
  const BoxCase& c = GetParam();
  arm({200, 100}, {200 + c.dx, 100 + c.dy});
  const DialogObservation* seen = session.dialog_observation();
  EXPECT_EQ(seen != nullptr, c.captured);
  if (!c.captured) {
    EXPECT_TRUE(desktop.regions.empty());
    return;
  }
  ASSERT_EQ(desktop.regions.size(), 1u);
  EXPECT_EQ(desktop.regions[0][2], c.width);
  EXPECT_EQ(desktop.regions[0][3], c.height);
}

INSTANTIATE_TEST_SUITE_P(Limits, ObservationBoxTest,
                         ::testing::Values(BoxCase{"AreaExactly131072", 401, 237, true, 512, 256},
                                           BoxCase{"Width513", 402, 0, false, 0, 0},
                                           BoxCase{"AreaOver131072", 401, 238, false, 0, 0},
                                           BoxCase{"Height512", 0, 493, true, 111, 512},
                                           BoxCase{"Height513", 0, 494, false, 0, 0},
                                           BoxCase{"RetryUpAndLeft", -401, -237, true, 512, 256},
                                           BoxCase{"SamePoint", 0, 0, true, 111, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogObservationTest, SharedHeaderPointGivesOneEntry) {
  arm({400, 300}, {400, 300});
  const DialogObservation* seen = session.dialog_observation();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->size(), 1u);
  EXPECT_EQ(seen->find({400, 300})->size(), 48u);
  EXPECT_THAT(desktop.regions, ElementsAre(std::array<int, 4>{345, 291, 111, 19}));
}

struct RefusalCase {
  const char* name;
  std::function<void(ClickSession&, FakeDesktop&)> setup;
  bool captured;
};

class ObservationRefusalTest : public DialogObservationTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ObservationRefusalTest, NoneWhenAHandlerIsBusyOrNotDue) {
  arm({500, 300}, {600, 305});
  GetParam().setup(session, desktop);
  EXPECT_EQ(session.dialog_observation() != nullptr, GetParam().captured);
  EXPECT_EQ(desktop.regions.size(), GetParam().captured ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ObservationRefusalTest,
    ::testing::Values(
        RefusalCase{"BothWatching", [](ClickSession&, FakeDesktop&) {}, true},
        RefusalCase{"NameInField",
                    [](ClickSession& s, FakeDesktop&) { s.auto_name->stage = NameStage::kField; },
                    false},
        RefusalCase{"NameTyping",
                    [](ClickSession& s, FakeDesktop&) { s.auto_name->stage = NameStage::kType; },
                    false},
        RefusalCase{"NameAtOk",
                    [](ClickSession& s, FakeDesktop&) { s.auto_name->stage = NameStage::kOk; },
                    false},
        RefusalCase{"NameDone", [](ClickSession& s, FakeDesktop&) { s.auto_name->done = true; },
                    false},
        RefusalCase{"NameFirstPositivePending",
                    [](ClickSession& s, FakeDesktop&) { s.auto_name->hits = 1; }, false},
        RefusalCase{"RetryPositivePending",
                    [](ClickSession& s, FakeDesktop&) { s.auto_retry->hits = 1; }, false},
        RefusalCase{"RetryInCooldown",
                    [](ClickSession& s, FakeDesktop&) {
                      s.auto_retry->hits = 2;
                      s.auto_retry->cooldown = true;
                    },
                    true},
        RefusalCase{"NameNotDue",
                    [](ClickSession& s, FakeDesktop&) { s.auto_name->next = 1000.001; }, false},
        RefusalCase{"RetryNotDue",
                    [](ClickSession& s, FakeDesktop&) { s.auto_retry->next = 1000.001; }, false},
        RefusalCase{"OnlyNameArmed", [](ClickSession& s, FakeDesktop&) { s.auto_retry.reset(); },
                    false},
        RefusalCase{"OnlyRetryArmed", [](ClickSession& s, FakeDesktop&) { s.auto_name.reset(); },
                    false},
        RefusalCase{
            "NoRegionCaptures",
            [](ClickSession&, FakeDesktop& d) { d.offered.erase(DesktopOperation::kRegion); },
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogObservationTest, CaptureErrorsPassOnAndStopTheRun) {
  class FailingDesktop : public FakeDesktop {
   public:
    using FakeDesktop::FakeDesktop;
    ScreenFrame region(int, int, int, int) override {
      throw OsError("Cannot read the visible game screen.");
    }
  };
  FailingDesktop failing(clock);
  ClickSession run(failing, clock.as_clock());
  run.start(game_target(), 4, 20);
  run.auto_name =
      std::make_unique<AutoName>(failing, game_target(), ::varn::testing::name_calibration(),
                                 "Varn", run.stop_keys, clock.as_clock());
  run.auto_retry =
      std::make_unique<AutoRetry>(failing, game_target(), ::varn::testing::retry_calibration(),
                                  run.stop_keys, clock.as_clock());
  EXPECT_THROW(run.dialog_observation(), OsError);
  run.tick();
  EXPECT_FALSE(run.active);
  EXPECT_EQ(run.reason, "Cannot read the visible game screen.");
  EXPECT_TRUE(failing.log.empty());
}

}  // namespace
}  // namespace varn
