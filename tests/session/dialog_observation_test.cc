// The shared dialog observation: one capture around both handlers' header points, its box and its
// limits, the samples cut from it, and when it is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "session/click_session.h"
#include "support/desktop/game_screen.h"
#include "support/desktop/mock_desktop.h"
#include "support/session/session_fixture.h"

namespace varn {
namespace {

using ::testing::ElementsAre;
using ::varn::testing::FakeClock;
using ::varn::testing::game_target;
using ::varn::testing::GameScreen;
using ::varn::testing::MockDesktop;

// The colour the picture has at screen point (x, y): (x mod 256, y mod 256, x / 256), so every
// sample entry names the screen point it was read from.
Rgb at_point(int x, int y) { return {x % 256, y % 256, x / 256}; }

class DialogObservationTest : public ::testing::Test {
 protected:
  DialogObservationTest() : screen(clock), session(screen.desktop, clock.as_clock()) {
    for (int y = 0; y < screen.picture.height; ++y) {
      for (int x = 0; x < screen.picture.width; ++x) {
        std::uint8_t* p = screen.picture.bgra.data() +
                          (static_cast<std::size_t>(y) * screen.picture.width + x) * 4;
        const Rgb c = at_point(x, y);
        p[0] = static_cast<std::uint8_t>(c.b);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.r);
      }
    }
    session.start(game_target(), 4, 20);
  }

  void arm(Point name_header, Point retry_header) { arm(session, name_header, retry_header); }
  void arm(ClickSession& s, Point name_header, Point retry_header) {
    DialogCalibration name = ::varn::testing::name_calibration();
    name.header = name_header;
    DialogCalibration retry = ::varn::testing::retry_calibration();
    retry.header = retry_header;
    s.auto_name = std::make_unique<AutoName>(s.desktop, game_target(), name, "Varn", s.stop_keys,
                                             clock.as_clock());
    s.auto_retry =
        std::make_unique<AutoRetry>(s.desktop, game_target(), retry, s.stop_keys, clock.as_clock());
  }

  FakeClock clock;
  GameScreen screen;
  ClickSession session;
};

TEST_F(DialogObservationTest, OneCaptureCoversBothHeaders) {
  arm({500, 300}, {600, 305});
  const DialogObservation* seen = session.dialog_observation();
  ASSERT_NE(seen, nullptr);
  EXPECT_THAT(screen.grabs(), ElementsAre(WindowRect{445, 291, 656, 315}));
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ(seen->begin()[0].header, (Point{500, 300}));  // the name handler's first
  EXPECT_EQ(seen->begin()[1].header, (Point{600, 305}));
  const PatchSample& name = *seen->find({500, 300});
  const PatchSample& retry = *seen->find({600, 305});
  ASSERT_EQ(name.size(), 48u);
  ASSERT_EQ(retry.size(), 48u);
  EXPECT_EQ(name[0], at_point(445, 291));
  EXPECT_EQ(retry[0], at_point(545, 296));
  // Row-major on the patch grid: 12 columns 10 px apart, 4 rows 6 px apart.
  EXPECT_EQ(name[11], at_point(555, 291));
  EXPECT_EQ(name[12], at_point(445, 297));
  EXPECT_EQ(retry[47], at_point(655, 314));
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
    EXPECT_TRUE(screen.grabs().empty());
    return;
  }
  ASSERT_EQ(screen.grabs().size(), 1u);
  EXPECT_EQ(screen.grabs()[0].width(), c.width);
  EXPECT_EQ(screen.grabs()[0].height(), c.height);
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
  EXPECT_THAT(screen.grabs(), ElementsAre(WindowRect{345, 291, 456, 310}));
}

struct RefusalCase {
  const char* name;
  std::function<void(ClickSession&)> setup;
  bool captured;
};

class ObservationRefusalTest : public DialogObservationTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ObservationRefusalTest, NoneWhenAHandlerIsBusyOrNotDue) {
  arm({500, 300}, {600, 305});
  GetParam().setup(session);
  EXPECT_EQ(session.dialog_observation() != nullptr, GetParam().captured);
  EXPECT_EQ(screen.grabs().size(), GetParam().captured ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ObservationRefusalTest,
    ::testing::Values(
        RefusalCase{"BothWatching", [](ClickSession&) {}, true},
        RefusalCase{"NameInField", [](ClickSession& s) { s.auto_name->stage = NameStage::kField; },
                    false},
        RefusalCase{"NameTyping", [](ClickSession& s) { s.auto_name->stage = NameStage::kType; },
                    false},
        RefusalCase{"NameAtOk", [](ClickSession& s) { s.auto_name->stage = NameStage::kOk; },
                    false},
        RefusalCase{"NameDone", [](ClickSession& s) { s.auto_name->done = true; }, false},
        RefusalCase{"NameFirstPositivePending", [](ClickSession& s) { s.auto_name->hits = 1; },
                    false},
        RefusalCase{"RetryPositivePending", [](ClickSession& s) { s.auto_retry->hits = 1; }, false},
        RefusalCase{"RetryInCooldown",
                    [](ClickSession& s) {
                      s.auto_retry->hits = 2;
                      s.auto_retry->cooldown = true;
                    },
                    true},
        RefusalCase{"NameNotDue", [](ClickSession& s) { s.auto_name->next = 1000.001; }, false},
        RefusalCase{"RetryNotDue", [](ClickSession& s) { s.auto_retry->next = 1000.001; }, false},
        RefusalCase{"OnlyNameArmed", [](ClickSession& s) { s.auto_retry.reset(); }, false},
        RefusalCase{"OnlyRetryArmed", [](ClickSession& s) { s.auto_name.reset(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogObservationTest, NoneWhenTheDesktopCapturesNoRegions) {
  ::testing::NiceMock<MockDesktop> partial;
  partial.delegate_to(screen.desktop);
  partial.offered.erase(DesktopOperation::kRegion);
  EXPECT_CALL(partial, region).Times(0);
  ClickSession other(partial, clock.as_clock());
  other.start(game_target(), 4, 20);
  arm(other, {500, 300}, {600, 305});
  EXPECT_EQ(other.dialog_observation(), nullptr);
}

TEST_F(DialogObservationTest, CaptureErrorsPassOnAndStopTheRun) {
  arm({500, 300}, {600, 305});
  screen.fail("BitBlt", 2);
  EXPECT_THROW(session.dialog_observation(), OsError);
  session.tick();
  EXPECT_FALSE(session.active);
  EXPECT_EQ(session.reason, "Cannot read the visible game screen.");
  EXPECT_TRUE(screen.inputs.empty());
}

}  // namespace
}  // namespace varn
