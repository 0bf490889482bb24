// ClickSession's pickup and chat-repeat modes: their starts, their steps, the guard of every key
// they send and the release of the pickup key. The session's step (click_session.cc) hands a
// pickup or chat run to tick_pickup or tick_chat once its common checks have passed.
#include <algorithm>
#include <array>
#include <string_view>

#include "session/click_session.h"
#include "settings/hotkeys.h"
#include "settings/pickup_chat.h"

namespace varn {
namespace {

constexpr const char* kManualChatKey = "Chat stopped: manual Enter or arrow input detected.";

// Seconds.
constexpr double kPickupGap = 0.02;
constexpr double kPickupHold = 0.03;
constexpr double kChatKeyGap = 0.075;

// The pickup and chat runs are started with the largest time limit; until_success then lifts it.
constexpr int kModeSeconds = 120;

// The chat key sequence: the opening Enter once, then Up, Enter, Down, Enter over and over.
constexpr std::array<std::string_view, 5> kChatKeys{"enter", "up", "enter", "down", "enter"};
// Virtual keys that stop a chat run when the player presses them: Enter, Up, Down.
constexpr std::array<int, 3> kManualChatKeys{13, 38, 40};

}  // namespace

bool ClickSession::pickup_guard() {
  check_target();
  return !held(desktop, stop_keys) && !modifier_held();
}

void ClickSession::release_pickup() {
  if (!pickup_down) return;
  // The desktop tests focus and the guard only before a key-down, so the release goes out
  // whatever the guard would say.
  desktop.pickup_key(false, run_target().identity(), pickup_key_guard());
  pickup_down = false;
}

void ClickSession::start_pickup(const std::optional<Target>& new_target, const Json& rate) {
  start(new_target, rate, kModeSeconds);
  pickup_mode = true;
  until_success = true;
  reason = kPickupReason;
}

void ClickSession::start_chat(const std::optional<Target>& new_target, const Json& interval) {
  const ChatSettings checked = chat_settings(Json(""), interval);
  start(new_target, 1, kModeSeconds);
  chat_mode = true;
  until_success = true;
  chat_interval_s = checked.interval;
  reason = kChatReason;
}

void ClickSession::tick_chat(double now) {
  // Tested in every step, also while waiting: the keys this mode sends go down and up within one
  // call, so only the player's own key is ever seen down here.
  for (int key : kManualChatKeys) {
    if (desktop.pressed(key)) {
      stop(kManualChatKey);
      return;
    }
  }
  if (now < next_s) return;
  const int step_index = chat_step;
  desktop.chat_key(kChatKeys[static_cast<std::size_t>(step_index)], run_target().identity(),
                   pickup_key_guard());
  // The opening Enter goes out once per run; later passes run Up, Enter, Down, Enter.
  chat_step = step_index == 4 ? 1 : step_index + 1;
  chat_in_message = step_index != 2 && step_index != 4;
  if (chat_in_message) {
    next_s = clock() + kChatKeyGap;
    return;
  }
  count += 1;
  next_s = clock() + chat_interval_s;
  reason = kChatReason;
}

void ClickSession::tick_pickup(double now) {
  if (pickup_down) {
    if (now >= pickup_release_at_s) {
      release_pickup();
      next_s = std::max(next_s, clock() + kPickupGap);
    }
    return;
  }
  if (now < next_s) return;
  // Set before the key goes out, so a key-down that fails half way is still released by the stop
  // that follows.
  pickup_down = true;
  desktop.pickup_key(true, run_target().identity(), pickup_key_guard());
  pickup_release_at_s = clock() + kPickupHold;
  count += 1;
  next_s = clock() + period_s;
  reason = kPickupReason;
}

}  // namespace varn
