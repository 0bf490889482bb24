// SendInput of the simulated desktop: record validation, partial acceptance, the privilege
// model, the input log and the effects of each event on keys and cursor.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sim/world_state.h"

namespace varn::sim {

namespace {

constexpr DWORD kKeyboardFlags = win32::KEYEVENTF_EXTENDEDKEY | win32::KEYEVENTF_KEYUP |
                                 win32::KEYEVENTF_UNICODE | win32::KEYEVENTF_SCANCODE;
constexpr DWORD kMouseFlags = win32::MOUSEEVENTF_MOVE | win32::MOUSEEVENTF_LEFTDOWN |
                              win32::MOUSEEVENTF_LEFTUP | win32::MOUSEEVENTF_RIGHTDOWN |
                              win32::MOUSEEVENTF_RIGHTUP | win32::MOUSEEVENTF_MIDDLEDOWN |
                              win32::MOUSEEVENTF_MIDDLEUP | win32::MOUSEEVENTF_ABSOLUTE;

bool zero_bytes(const void* at, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(at);
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// Why a record is malformed, or empty when it is sound. The model is stricter than Windows:
// padding, the unused part of the union and the fields this program never sets must be zero,
// so a record that was not zeroed before filling shows here.
std::string record_fault(const win32::Input& in) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&in);
  if (!zero_bytes(bytes + 4, 4)) return "the padding after its type is not zero";
  if (in.type == win32::INPUT_MOUSE) {
    const win32::Mouse& m = in.payload.mouse;
    if (!zero_bytes(bytes + 8 + 20, 4)) return "the mouse record's padding is not zero";
    if (m.time != 0 || m.extra != 0) return "its time or extra information is not zero";
    if (m.data != 0) return "its mouse data is not zero";
    if ((m.flags & ~kMouseFlags) != 0 || m.flags == 0) return "its mouse flags are not valid";
    if ((m.dx != 0 || m.dy != 0) && (m.flags & win32::MOUSEEVENTF_MOVE) == 0) {
      return "it carries coordinates without a move";
    }
    return {};
  }
  if (in.type == win32::INPUT_KEYBOARD) {
    const win32::Keyboard& k = in.payload.keyboard;
    if (!zero_bytes(bytes + 8 + 12, 4) || !zero_bytes(bytes + 8 + 24, 8)) {
      return "the keyboard record's padding or the rest of the union is not zero";
    }
    if (k.time != 0 || k.extra != 0) return "its time or extra information is not zero";
    if ((k.flags & ~kKeyboardFlags) != 0) return "its keyboard flags are not valid";
    const bool unicode = (k.flags & win32::KEYEVENTF_UNICODE) != 0;
    const bool scan = (k.flags & win32::KEYEVENTF_SCANCODE) != 0;
    if (unicode && (scan || k.vk != 0 || (k.flags & win32::KEYEVENTF_EXTENDEDKEY) != 0)) {
      return "a Unicode event carries a virtual key, a scan-code flag or the extended flag";
    }
    if (!unicode && !scan && k.vk == 0) return "it names no key";
    return {};
  }
  return "its type is neither mouse nor keyboard";
}

}  // namespace

UINT World::State::send_input(UINT count, const win32::Input* inputs, int size,
                              const Failure* injected, std::size_t call_index) {
  if (size != static_cast<int>(sizeof(win32::Input))) {
    misuse("SendInput was given a record size of " + std::to_string(size) +
           "; an input record is 40 bytes.");
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (count == 0 || inputs == nullptr) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (UINT i = 0; i < count; ++i) {
    const std::string fault = record_fault(inputs[i]);
    if (!fault.empty()) {
      misuse("SendInput record " + std::to_string(i + 1) + " of " + std::to_string(count) +
             " is malformed: " + fault + ".");
      set_thread_error(win32::ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  UINT accepted = count;
  if (injected != nullptr) {
    // An injected result k lets the first k events in; 0 (or anything outside 1..count)
    // refuses the call.
    if (injected->result <= 0 || injected->result > static_cast<std::int64_t>(count)) return 0;
    accepted = static_cast<UINT>(injected->result);
  }
  if (locked) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  // Input into a window of higher privilege is dropped without an error code.
  if (const WindowModel* w = find(front); w != nullptr && w->elevated) return 0;

  for (UINT i = 0; i < accepted; ++i) {
    const win32::Input& in = inputs[i];
    InputEvent event;
    event.input = in;
    event.foreground = get_foreground_window();
    event.cursor = cursor_pos;
    event.call = call_index;
    input_events.push_back(event);
    while (input_events.size() > call_log_limit) input_events.pop_front();

    if (in.type == win32::INPUT_MOUSE) {
      const win32::Mouse& m = in.payload.mouse;
      if (m.flags & win32::MOUSEEVENTF_MOVE) {
        if (m.flags & win32::MOUSEEVENTF_ABSOLUTE) {
          // 0..65535 spans the screen.
          const std::int64_t w = screen.right - screen.left;
          const std::int64_t h = screen.bottom - screen.top;
          cursor_pos.x = screen.left + static_cast<int>(m.dx * w / 65536);
          cursor_pos.y = screen.top + static_cast<int>(m.dy * h / 65536);
          cursor_pos.x = std::clamp(cursor_pos.x, screen.left, screen.right - 1);
          cursor_pos.y = std::clamp(cursor_pos.y, screen.top, screen.bottom - 1);
        } else {
          cursor_pos.x = static_cast<LONG>(std::clamp<std::int64_t>(
              std::int64_t{cursor_pos.x} + m.dx, screen.left, screen.right - 1));
          cursor_pos.y = static_cast<LONG>(std::clamp<std::int64_t>(
              std::int64_t{cursor_pos.y} + m.dy, screen.top, screen.bottom - 1));
        }
      }
      if (m.flags & win32::MOUSEEVENTF_LEFTDOWN) key_event(win32::VK_LBUTTON, true, true);
      if (m.flags & win32::MOUSEEVENTF_LEFTUP) key_event(win32::VK_LBUTTON, false, true);
      if (m.flags & win32::MOUSEEVENTF_RIGHTDOWN) key_event(win32::VK_RBUTTON, true, true);
      if (m.flags & win32::MOUSEEVENTF_RIGHTUP) key_event(win32::VK_RBUTTON, false, true);
      if (m.flags & win32::MOUSEEVENTF_MIDDLEDOWN) key_event(win32::VK_MBUTTON, true, true);
      if (m.flags & win32::MOUSEEVENTF_MIDDLEUP) key_event(win32::VK_MBUTTON, false, true);
    } else {
      const win32::Keyboard& k = in.payload.keyboard;
      const bool up = (k.flags & win32::KEYEVENTF_KEYUP) != 0;
      int vk = 0;
      if (k.flags & win32::KEYEVENTF_SCANCODE) {
        vk = virtual_key_of_scan(k.scan, (k.flags & win32::KEYEVENTF_EXTENDEDKEY) != 0);
      } else if ((k.flags & win32::KEYEVENTF_UNICODE) == 0) {
        vk = k.vk;
      }
      if (vk > 0 && vk < 256) key_event(vk, !up, true);
    }

    if (!input_hooks.empty()) {
      const auto hooks = input_hooks;
      for (const auto& [id, hook] : hooks) hook(event);
    }
  }
  return accepted;
}

}  // namespace varn::sim
