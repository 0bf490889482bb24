#include "ui/runctl/mode_starts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "settings/hotkeys.h"
#include "settings/pickup_chat.h"
#include "settings/target.h"
#include "ui/runctl/shortcut_poll.h"

namespace varn::ui {

namespace {

std::int64_t floor_half(std::int64_t sum) { return sum >= 0 ? sum / 2 : -((-sum + 1) / 2); }

// The foreground window when it is the game, else a ValueError with `focus_text`.
WindowIdentity game_in_front(DesktopApi& desktop, const char* focus_text) {
  const std::optional<WindowIdentity> front = desktop.foreground();
  if (!front || !is_game_title(desktop.title(front->handle))) throw ValueError(focus_text);
  return *front;
}

Target target_of(DesktopApi& desktop, const WindowIdentity& front) {
  const WindowRect rect = desktop.rect(front.handle);
  return Target(front, window_centre(rect), rect);
}

}  // namespace

Point window_centre(const WindowRect& rect) {
  return {static_cast<int>(floor_half(std::int64_t{rect.left} + rect.right)),
          static_cast<int>(floor_half(std::int64_t{rect.top} + rect.bottom))};
}

bool is_game_title(std::string_view title) {
  // Only ASCII letters are lowered: no other character lowers to one of "maple", and bytes of
  // other characters must stay as they are.
  constexpr std::string_view kGame = "maple";
  if (title.size() < kGame.size()) return false;
  for (std::size_t at = 0; at + kGame.size() <= title.size(); ++at) {
    std::size_t i = 0;
    while (i < kGame.size()) {
      char c = title[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kGame[i]) break;
      ++i;
    }
    if (i == kGame.size()) return true;
  }
  return false;
}

void PickupChatStarts::start_mode(const char* event, const std::function<void()>& start) {
  try {
    if (const std::string_view block = ports_.gate.run_block_reason(); !block.empty()) {
      throw ValueError(std::string(block));
    }
    start();
  } catch (const ValueError& refusal) {
    ports_.variables.set_text(StatusText::kHint, refusal.what());
    return;
  } catch (const OsError& failure) {
    ports_.variables.set_text(StatusText::kHint, failure.what());
    return;
  }
  ports_.control.start_heartbeat();
  ports_.control.record_run(event);
  ports_.variables.set_text(StatusText::kHint, ports_.session.reason);
}

void PickupChatStarts::start_pickup() {
  start_mode("pickup_start", [this] {
    ClickSession& session = ports_.session;
    const ShortcutsInForce& in_force = ports_.control.state.shortcuts;
    const PickupSettings checked = pickup_settings(
        ports_.page.pickup_shortcut.get(), Json(ports_.page.pickup_rate.get()), in_force.actions);
    const WindowIdentity front = game_in_front(ports_.desktop, kPickupFocusText);
    if (session.active || ports_.setup.countdown_armed()) throw ValueError(kPickupBusyText);
    session.start_pickup(target_of(ports_.desktop, front), Json(checked.rate));
  });
}

void PickupChatStarts::start_chat() {
  start_mode("chat_start", [this] {
    ClickSession& session = ports_.session;
    const ShortcutsInForce& in_force = ports_.control.state.shortcuts;
    if (!in_force.chat) throw ValueError(kChatNoToggleText);
    const std::vector<std::optional<Hotkey>> others{in_force.actions[0], in_force.actions[1],
                                                    in_force.actions[2], in_force.loop,
                                                    in_force.pickup};
    const ChatSettings checked =
        chat_settings(Json(in_force.chat->label), Json(ports_.page.chat_interval.get()), others);
    const WindowIdentity front = game_in_front(ports_.desktop, kChatFocusText);
    if (session.active || ports_.setup.countdown_armed()) throw ValueError(kChatBusyText);
    session.start_chat(target_of(ports_.desktop, front), Json(checked.interval));
  });
}

}  // namespace varn::ui
