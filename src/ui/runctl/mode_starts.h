// The pickup and chat-repeat starts: the two runs that need no captured permit. Each takes its
// target from the window in front (the game, by its title), checks the Keys page's current
// values (saved or not), starts the click session's mode, records the start and shows the
// session's sentence. A refusal is never raised: its sentence becomes the status line.
//
//   PickupChatStarts starts({control, session, desktop, setup, gate, variables, page_vars});
//   // `control`'s ports name `starts` as their `modes`: its shortcut poller calls them
//   starts.start_pickup();   // as the pickup shortcut does
//
// The target's point is the centre of the window's rectangle, rounded down (toward negative
// infinity): the session's target test then says whether another window covers the game's
// centre. It is never clicked.
#pragma once

#include <functional>

#include "core/geometry.h"
#include "desktop/desktop_api.h"
#include "session/click_session.h"
#include "ui/ports/variables.h"
#include "ui/runctl/ports.h"
#include "ui/runctl/run_control.h"

namespace varn::ui {

inline constexpr const char* kPickupFocusText = "Focus MapleStory before starting pickup.";
inline constexpr const char* kChatFocusText = "Focus MapleStory before starting chat repeat.";
inline constexpr const char* kChatNoToggleText = "Set and save your chat toggle on Keys first.";

// The Keys page's fields that the starts read at the moment of the start.
struct ModeStartVariables {
  StringVariable& pickup_shortcut;
  StringVariable& pickup_rate;
  StringVariable& chat_interval;
};

struct ModeStartPorts {
  RunControl& control;  // the shortcuts in force, the heartbeat clock and the start records
  ClickSession& session;
  DesktopApi& desktop;
  SetupServices& setup;  // whether a countdown is armed
  RunGate& gate;
  RunVariables& variables;  // the status line
  ModeStartVariables page;
};

class PickupChatStarts final : public ModeStarts {
 public:
  explicit PickupChatStarts(ModeStartPorts ports) : ports_(ports) {}

  // Checks in this order, the first failure refusing: the run gate, the pickup fields against
  // the action shortcuts, the game in front, no run or countdown, the window's rectangle, the
  // session's own start checks.
  void start_pickup() override;
  // The run gate, a saved chat toggle, the toggle and the interval field against the other
  // shortcuts in force, then as for pickup.
  void start_chat() override;

 private:
  // The frame both starts share: the run gate first, then `start` (which checks and starts the
  // session); a value or OS error becomes the hint and nothing else happens; a start is recorded
  // as `event` and shows the session's reason.
  void start_mode(const char* event, const std::function<void()>& start);

  ModeStartPorts ports_;
};

// The centre of `rect`, each coordinate rounded toward negative infinity.
Point window_centre(const WindowRect& rect);

// Whether a window title names the game: "maple" in any letter case.
bool is_game_title(std::string_view title);

}  // namespace varn::ui
