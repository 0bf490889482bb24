// Whole permit runs through the real Win32 bindings: the click session with its store-name and
// failure-popup handlers on a real Desktop, stepped on the real clock by a bounded poll loop,
// against the stand-in game's scene (painted with the reference renderer, answering the real
// input). The session sees the game only through screen captures and reaches it only through
// SendInput.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "desktop/desktop.h"
#include "recognition/patch_compare.h"
#include "reference/reference_renderer.h"
#include "session/auto_name.h"
#include "session/auto_retry.h"
#include "session/click_session.h"
#include "support/stand_in.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn {
namespace {

namespace si = stand_in;
using reference::ShopDialog;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using testing::StandIn;

// Keys held through the system's input (SendInput by virtual key), as the player holds them: the
// stand-in receives them and GetAsyncKeyState reports them down. Released again on destruction,
// so no later test starts with them held.
class HeldKeys {
 public:
  explicit HeldKeys(std::vector<int> keys) : keys_(std::move(keys)) {
    for (int key : keys_) send(key, false);
  }
  ~HeldKeys() {
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) send(*key, true);
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  static void send(int key, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key);
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof input);
  }
  std::vector<int> keys_;
};

class Win32WholeRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_ = new StandIn(StandIn::Part::kScene); }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }

  Win32WholeRun() {
    session_.on_stop = [this](const std::string& reason) { stops_.push_back(reason); };
  }

  // The scene starts over with `script` as the answers to the double-clicks, the game in front,
  // and both dialogs calibrated the way the player's captures do it.
  void begin(const std::vector<si::Answer>& script) {
    ASSERT_LE(script.size(), static_cast<std::size_t>(si::kMaxScript));
    si::Scene& scene = game().scene();
    scene.script_length = static_cast<std::uint32_t>(script.size());
    for (std::size_t i = 0; i < script.size(); ++i) scene.script[i] = script[i];
    game().command(si::kCmdScene);
    ASSERT_TRUE(desktop_.activate(id()) ||
                game().wait_until([&] { return desktop_.foreground() == id(); }));
    game().command(si::kCmdGeometry);
    ASSERT_TRUE(screen_shows_scene());
    name_cal_ = calibrate(si::kShowsName, ShopDialog::kName);
    retry_cal_ = calibrate(si::kShowsPopup, ShopDialog::kRetry);
    // The two captures tell the dialogs apart, both ways.
    ASSERT_FALSE(patch_match(name_cal_.sample, retry_cal_.sample));
    ASSERT_FALSE(patch_match(retry_cal_.sample, name_cal_.sample));
    target_.emplace(id(), game().client_point(si::kPermitX, si::kPermitY),
                    desktop_.rect(game().window()));
  }

  DialogCalibration calibrate(std::uint32_t shows, ShopDialog kind) {
    game().command(si::kCmdShow, shows);
    EXPECT_TRUE(screen_shows_scene());
    const reference::ShopDialogLayout l = reference::shop_dialog_layout(
        kind, 1.0, game().client_point(si::kDialogLeft, si::kDialogTop));
    DialogCalibration cal;
    cal.header = Point{l.header.left + l.header.width / 2, l.header.top + l.header.height / 2};
    cal.sample = desktop_.patch(*cal.header);
    cal.ok = l.ok;
    cal.field = l.field;
    game().command(si::kCmdShow, 0);
    EXPECT_TRUE(screen_shows_scene());
    return cal;
  }

  // Waits until a capture of the client area shows the frame the stand-in painted last.
  bool screen_shows_scene() {
    const Point origin = game().client_point(0, 0);
    return game().wait_until([&] {
      const ScreenFrame f = desktop_.region(origin.x, origin.y, si::kSceneWidth, si::kSceneHeight);
      return si::frame_hash(f.bgra.data(), f.bgra.size() / 4) ==
             game().record().scene.painted.load(std::memory_order_acquire);
    });
  }

  // The run as the window starts it: 10 attempts a second for at most 60 s, both handlers armed.
  void start() {
    session_.start(*target_, 10, 60);
    session_.auto_name = std::make_unique<AutoName>(desktop_, *target_, name_cal_, "Varn Store",
                                                    session_.stop_keys, clock_, true, false);
    session_.auto_retry = std::make_unique<AutoRetry>(desktop_, *target_, retry_cal_,
                                                      session_.stop_keys, clock_, false, false);
  }

  // The window's poll loop on the real clock: tick, then wait the session's poll delay; for at
  // most `seconds`, or until the run has ended (then true).
  bool run_for(double seconds) {
    run_until([] { return false; }, seconds);
    return !session_.active;
  }

  // The same loop, also ended once `done` answers true; true when it has.
  bool run_until(const std::function<bool()>& done, double seconds) {
    const double until = clock_() + seconds;
    while (session_.active && clock_() < until && !done()) {
      session_.tick();
      if (reasons_.empty() || reasons_.back() != session_.reason) {
        reasons_.push_back(session_.reason);
      }
      wait_ms(static_cast<unsigned>(session_.poll_delay_ms()));
    }
    return done();
  }

  void wait_ms(unsigned ms) {
    game().wait_until([] { return false; }, ms);
  }

  std::uint32_t logged() const {
    const si::Record& r = game().record();
    return r.clicks.load() + r.keys.load() + r.chars.load();
  }

  static StandIn& game() { return *game_; }
  static WindowIdentity id() { return game().identity(); }

  static StandIn* game_;
  Clock clock_ = monotonic_clock();
  Desktop desktop_;  // the system's user32 and gdi32
  ClickSession session_{desktop_, clock_};
  std::optional<Target> target_;
  DialogCalibration name_cal_;
  DialogCalibration retry_cal_;
  std::vector<std::string> stops_;
  std::vector<std::string> reasons_;  // every change of the status line
};

StandIn* Win32WholeRun::game_ = nullptr;

// Double-clicks on the permit, the failure popup dismissed once, the name typed into the dialog
// and confirmed, the own store seen twice; then nothing more goes out.
TEST_F(Win32WholeRun, PermitRunThroughThePopupToTheStore) {
  ASSERT_NO_FATAL_FAILURE(begin({si::kFailurePopup, si::kNameDialog}));
  start();
  ASSERT_TRUE(run_for(20)) << "last status: " << session_.reason;

  EXPECT_THAT(stops_, ElementsAre("Own-store window detected after submitting the name."));
  const si::Scene& scene = game().scene();
  EXPECT_GE(scene.double_clicks.load(), 2u);
  EXPECT_EQ(scene.popups_shown.load(), 1u);
  EXPECT_EQ(scene.popups_dismissed.load(), 1u);
  EXPECT_EQ(session_.auto_retry->retries, 1);
  ASSERT_EQ(scene.submitted.load(), 1u);
  EXPECT_EQ(std::u16string(scene.name, scene.name + scene.name_length), u"Varn Store");
  EXPECT_EQ(scene.showing.load(), si::kShowsStore);
  EXPECT_THAT(reasons_, IsSupersetOf({"Sending double-clicks. Stop when shop setup opens.",
                                      "Known failure popup: dismissing and waiting. Retries: 1.",
                                      "Store-name dialog detected. Completing the calibrated name "
                                      "step.",
                                      "Name submitted. Waiting for the store or the known failure "
                                      "message."}));
  const Marks& marks = session_.auto_name->marks;
  ASSERT_TRUE(marks.contains("store_seen") && marks.contains("store_verified"));
  EXPECT_GE(*marks.get("store_verified"), *marks.get("store_seen"));

  // Nothing reaches the game once the run has ended, however long the loop goes on.
  wait_ms(200);
  const std::uint32_t received = logged();
  for (int i = 0; i < 10; ++i) {
    session_.tick();
    wait_ms(10);
  }
  EXPECT_EQ(logged(), received);
}

// The emergency chord held while the permit is being double-clicked: the run stops with the
// player's reason, and the game receives nothing after the chord.
TEST_F(Win32WholeRun, EmergencyChordStopsWithNothingMoreSent) {
  ASSERT_NO_FATAL_FAILURE(begin({}));
  start();
  // A few pairs on the permit first.
  ASSERT_TRUE(run_until([&] { return game().scene().double_clicks.load() >= 2; }, 10))
      << "status: " << session_.reason << "; presses: " << game().record().clicks.load() / 2
      << ", stray: " << game().scene().stray_clicks.load();

  const si::Record& r = game().record();
  const std::uint32_t keys_before = r.keys.load();
  {
    HeldKeys chord(session_.stop_keys);
    // The chord is down once the game has received it; the next look of the session sees it.
    ASSERT_TRUE(game().wait_until(
        [&] { return r.keys.load() >= keys_before + session_.stop_keys.size(); }));
    const std::uint32_t chord_order = r.key_log[keys_before].order;
    ASSERT_TRUE(run_for(2));
    EXPECT_THAT(stops_, ElementsAre("Stopped by user."));

    wait_ms(300);  // whatever was on its way has landed by now
    for (std::uint32_t i = 0; i < r.clicks.load(); ++i) {
      EXPECT_LT(r.click_log[i].order, chord_order) << "click " << i << " came after the chord";
    }
    EXPECT_EQ(r.chars.load(), 0u);
    EXPECT_EQ(r.keys.load(), keys_before + session_.stop_keys.size());  // the chord's own keys
  }
}

}  // namespace
}  // namespace varn
