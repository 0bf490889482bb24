#include "desktop/null_desktop.h"

#include <gtest/gtest.h>

#include "core/error.h"

namespace varn {
namespace {

TEST(NullDesktop, AcceptsEveryOperationWithInertAnswers) {
  NullDesktop d;
  const WindowIdentity game{0x1234, 42};
  const Guard never = [] { return false; };
  for (auto op : {DesktopOperation::kTypeName, DesktopOperation::kSetPreciseTiming,
                  DesktopOperation::kClosureCapture, DesktopOperation::kRegion}) {
    EXPECT_TRUE(d.offers(op));
  }
  EXPECT_EQ(d.identity(game.handle), std::nullopt);
  EXPECT_EQ(d.foreground(), std::nullopt);
  EXPECT_EQ(d.owner({1, 2}), std::nullopt);
  EXPECT_EQ(d.title(game.handle), "");
  EXPECT_FALSE(d.pressed(0x1B));
  EXPECT_FALSE(d.activate(game));
  EXPECT_TRUE(d.set_precise_timing(true));
  EXPECT_TRUE(d.set_precise_timing(false));
  // Input operations neither test the guard nor fail, whatever their arguments.
  d.click({5, 5}, game);
  d.type_text("\xFF", game, never);
  d.type_name("", game, never);
  d.press_enter(game, never);
  d.press_scans({29, 30}, game, never);
  d.chat_key("nope", game, never);
  d.pickup_key(true, game, never);

  EXPECT_EQ(d.patch({500, 300}), PatchSample(48, Rgb{0, 0, 0}));
  const ScreenFrame f = d.frame(game);
  EXPECT_EQ(f.width, 100);
  EXPECT_EQ(f.height, 100);
  EXPECT_EQ(f.bgra.size(), 100u * 100 * 4);
  EXPECT_EQ(d.region(-5, -5, 3, 2), (ScreenFrame{3, 2, std::vector<std::uint8_t>(24)}));
  auto capture = d.closure_capture(0, 0, 4, 4);
  EXPECT_EQ(capture->read().bgra.size(), 64u);
  capture->close();
  capture->close();
}

TEST(NullDesktop, RefusesTheCaptureSizesNoFrameCanHave) {
  NullDesktop d;
  EXPECT_THROW(d.region(0, 0, 0, 10), ValueError);
  EXPECT_THROW(d.closure_capture(0, 0, 10, 2305), ValueError);
}

}  // namespace
}  // namespace varn
