// A click session on the real Desktop over a simulated game window (GameScreen), with a fake
// clock and scripted draws, plus the calibrations and scripted workers the session tests arm it
// with.
//
//   class MyTest : public SessionFixture {};
//   TEST_F(MyTest, Something) {
//     session.start(game_target(), 4, 20);
//     arm_name();                      // AutoName on this desktop
//     screen.show_patch(kNameHeader, dialog_sample());
//     session.tick();
//   }
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "desktop/desktop.h"
#include "reference/frame_paint.h"
#include "reference/reference_renderer.h"
#include "session/click_session.h"
#include "support/desktop/game_screen.h"
#include "support/fake_clock.h"
#include "support/scripted_random.h"
#include "support/session/patch_samples.h"

namespace varn::testing {

inline constexpr Point kPermit{300, 400};
// Header points 100 px apart horizontally and 5 px vertically: one observation covers both.
inline constexpr Point kNameHeader{500, 300};
inline constexpr Point kNameField{500, 340};
inline constexpr Point kNameOk{560, 420};
inline constexpr Point kRetryHeader{600, 305};
inline constexpr Point kRetryOk{600, 360};
// The codes of the default emergency-stop shortcut, Ctrl+Alt+X.
inline const std::vector<int> kStopKeys{17, 18, 88};

inline Target game_target() {
  const win32::RECT r = GameScreen::kRect;
  return Target(GameScreen::kGame, kPermit, {r.left, r.top, r.right, r.bottom});
}

inline DialogCalibration name_calibration() {
  DialogCalibration cal;
  cal.header = kNameHeader;
  cal.sample = dialog_sample();
  cal.field = kNameField;
  cal.ok = kNameOk;
  return cal;
}

inline DialogCalibration retry_calibration() {
  DialogCalibration cal;
  cal.header = kRetryHeader;
  cal.sample = other_sample();
  cal.ok = kRetryOk;
  return cal;
}

// Whatever `fn` throws, as the sentence the player would see; "" when it returns.
template <typename Fn>
std::string refusal(Fn&& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// A close-and-reopen worker whose steps answer from a script (false once it runs out), or throw.
class ScriptedCloseWorker : public CloseReopenWorker {
 public:
  bool tick() override {
    ++ticks;
    if (!failure.empty()) throw ValueError(failure);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void release_capture() override {
    ++releases;
    if (fail_release) throw OsError("Cannot release the closure capture.");
  }

  std::deque<bool> answers;
  std::string failure;
  bool fail_release = false;
  int ticks = 0;
  int releases = 0;
};

// A relisting worker whose steps answer from a script (false once it runs out), or throw.
class ScriptedRelistWorker : public RelistWorker {
 public:
  bool tick() override {
    ++ticks;
    if (!failure.empty()) throw ValueError(failure);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void begin() override {
    ++begins;
    stage = RelistStage::kSale;
  }

  std::deque<bool> answers;
  std::string failure;
  int ticks = 0;
  int begins = 0;
};

// Public, so tables of cases can set the session up through it.
class SessionFixture : public ::testing::Test {
 public:
  SessionFixture() : screen(clock), desktop(screen.desktop), session(desktop, clock.as_clock()) {
    session.pick_break = breaks.as_function<std::int64_t, std::int64_t>();
    session.pick_rate = rates.as_function<double, double>();
    session.on_stop = [this](const std::string& reason) { stops.push_back(reason); };
  }

  // Arms the session's store-name and failure-popup handlers, as the window does after start.
  AutoName& arm_name(bool submit = true, bool use_enter = false) {
    session.auto_name =
        std::make_unique<AutoName>(desktop, game_target(), name_calibration(), "Varn",
                                   session.stop_keys, clock.as_clock(), submit, use_enter);
    return *session.auto_name;
  }
  AutoRetry& arm_retry(bool unlimited = false, bool use_enter = false) {
    session.auto_retry =
        std::make_unique<AutoRetry>(desktop, game_target(), retry_calibration(), session.stop_keys,
                                    clock.as_clock(), unlimited, use_enter);
    return *session.auto_retry;
  }

  // The player's own store window in the game (its top-left 200, 120 inside the window), drawn
  // with the reference renderer so the real recogniser finds it; false paints the game's blank
  // back over it.
  void show_store(bool shown) {
    const win32::RECT r = GameScreen::kRect;
    const Point at{r.left + 200, r.top + 120};
    if (shown) {
      reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, at, screen.picture);
    } else {
      reference::fill(screen.picture,
                      reference::owner_store_layout(reference::OwnerStore::kFirst, 1.0, at).window,
                      GameScreen::kBlank);
    }
  }

  // Ticks at the given clock time.
  void tick_at(double at) {
    clock.set(at);
    session.tick();
  }

  // A reopen-phase event's time; -1 when absent or none.
  double event(const char* name) const {
    const std::optional<double>* at = session.restock_events.find(name);
    return at && *at ? **at : -1;
  }

  FakeClock clock;
  GameScreen screen;
  Desktop& desktop;
  ClickSession session;
  ScriptedRandom<std::int64_t> breaks;
  ScriptedRandom<double> rates;
  std::vector<std::string> stops;
};

}  // namespace varn::testing
