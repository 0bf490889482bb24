// Windows, z-order, foreground, cursor, keys and the composited screen of the simulated desktop,
// with the user32 queries that read them.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/error.h"
#include "platform/sim/world_state.h"

namespace varn::sim {

namespace {

// Where Windows parks a minimised top-level window, and its iconic size.
constexpr RECT kMinimizedRect{-32000, -32000, -31840, -31972};

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The fourth byte GDI leaves in a 32-bit pixel: unspecified, so the model varies it.
std::uint8_t junk_byte(std::int64_t x, std::int64_t y) {
  return static_cast<std::uint8_t>(
      0x5A ^ ((static_cast<std::uint64_t>(x) * 7 + static_cast<std::uint64_t>(y) * 13) & 0xFF));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Window bookkeeping

WindowModel* World::State::find(HWND hwnd) {
  const auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : &it->second;
}

const WindowModel* World::State::find(HWND hwnd) const {
  const auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : &it->second;
}

WindowModel& World::State::require(HWND hwnd) {
  WindowModel* w = find(hwnd);
  if (w == nullptr) throw ValueError("That handle does not name a simulated window.");
  return *w;
}

RECT World::State::current_rect(const WindowModel& w) const {
  switch (w.placement) {
    case Placement::kMinimized:
      return w.parent ? w.normal : kMinimizedRect;
    case Placement::kMaximized:
      return screen;
    case Placement::kNormal:
      break;
  }
  return w.normal;
}

bool World::State::drawn(const WindowModel& w) const {
  for (const WindowModel* at = &w; at != nullptr; at = find(at->parent)) {
    if (!at->visible || at->placement == Placement::kMinimized) return false;
    if (!at->parent) break;
  }
  return true;
}

HWND World::State::root_of(HWND hwnd) const {
  const WindowModel* w = find(hwnd);
  while (w != nullptr && w->parent) {
    const WindowModel* up = find(w->parent);
    if (up == nullptr) break;
    w = up;
  }
  return w == nullptr ? HWND{} : w->handle;
}

std::vector<HWND>& World::State::siblings_of(const WindowModel& w) {
  if (w.parent) {
    if (WindowModel* p = find(w.parent)) return p->children;
  }
  return top_level;
}

void World::State::bring_to_top(HWND hwnd) {
  WindowModel* w = find(hwnd);
  if (w == nullptr) return;
  auto& siblings = siblings_of(*w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  siblings.insert(siblings.begin(), hwnd);
}

void World::State::pass_foreground_from(HWND leaving) {
  front = HWND{};
  for (HWND h : top_level) {
    const WindowModel* w = find(h);
    if (h != leaving && w != nullptr && drawn(*w)) {
      front = h;
      return;
    }
  }
}

void World::State::destroy(HWND hwnd) {
  WindowModel* w = find(hwnd);
  if (w == nullptr) return;
  const std::vector<HWND> children = w->children;
  for (HWND c : children) destroy(c);
  windows.erase(hwnd);
}

void World::State::apply_placement(WindowModel& w, Placement placement) {
  if (placement == w.placement) return;
  if (placement == Placement::kMinimized)
    w.restore_maximized = w.placement == Placement::kMaximized;
  w.placement = placement;
  w.stale = true;
  if (placement == Placement::kMinimized && front == w.handle) pass_foreground_from(w.handle);
}

HWND World::State::window_at(POINT point) const {
  const std::vector<HWND>* level = &top_level;
  HWND found;
  // Windows off the screen still take hit tests, as they do in Windows.
  RECT clip{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
  for (;;) {
    HWND next;
    for (HWND h : *level) {
      const WindowModel* w = find(h);
      if (w == nullptr || !w->visible || w->placement == Placement::kMinimized) continue;
      const RECT r = intersect(current_rect(*w), clip);
      if (contains(r, point)) {
        next = h;
        clip = r;
        break;
      }
    }
    if (!next) return found;
    found = next;
    level = &find(next)->children;
  }
}

// ---------------------------------------------------------------------------------------------
// Composition

void World::State::refresh_content(WindowModel& w) {
  const RECT r = current_rect(w);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (!w.stale && w.content.width == width && w.content.height == height) return;
  if (w.content.width == width && w.content.height == height) {
    w.content.fill(w.fill);
  } else {
    w.content = Surface(width, height, w.fill);
  }
  if (w.painter) {
    w.painter(w.content);
    if (w.content.width != width || w.content.height != height ||
        w.content.bgra.size() != static_cast<std::size_t>(width) * height * 4) {
      throw std::logic_error("A window painter must keep the size of the window's content.");
    }
  }
  w.stale = false;
}

void World::State::compose(std::int64_t left, std::int64_t top, int width, int height,
                           const std::function<std::uint8_t*(int y)>& row_at, bool junk) {
  if (width <= 0 || height <= 0) return;
  // The area may lie anywhere, far beyond the 32-bit range; its part on the screen does not.
  auto clamp = [](std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const RECT area{clamp(left), clamp(top), clamp(left + width), clamp(top + height)};
  const RECT visible = intersect(area, screen);

  // The windows to draw, bottom first, each clipped to the screen, the area and its parents.
  struct Layer {
    const WindowModel* window;
    RECT rect;  // the window's outer rectangle
    RECT clip;  // the part of it that shows in the area
  };
  std::vector<Layer> layers;
  std::function<void(const std::vector<HWND>&, const RECT&)> collect =
      [&](const std::vector<HWND>& siblings, const RECT& clip) {
        for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
          WindowModel* w = find(*it);
          if (w == nullptr || !w->visible || w->placement == Placement::kMinimized) continue;
          const RECT r = current_rect(*w);
          const RECT c = intersect(r, clip);
          if (empty(c)) continue;
          refresh_content(*w);
          layers.push_back({w, r, c});
          collect(w->children, c);
        }
      };
  if (!empty(visible)) collect(top_level, visible);

  // One row of what lies under the windows: the background on the screen, black off it.
  std::vector<std::uint8_t> base_row(static_cast<std::size_t>(width) * 4, 0);
  for (int sx = visible.left; sx < visible.right; ++sx) {
    std::uint8_t* px = base_row.data() + static_cast<std::size_t>(sx - left) * 4;
    px[0] = static_cast<std::uint8_t>(background.b);
    px[1] = static_cast<std::uint8_t>(background.g);
    px[2] = static_cast<std::uint8_t>(background.r);
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = row_at(y);
    const std::int64_t sy = top + y;
    if (sy >= visible.top && sy < visible.bottom) {
      std::memcpy(out, base_row.data(), base_row.size());
      for (const Layer& layer : layers) {
        if (sy < layer.clip.top || sy >= layer.clip.bottom) continue;
        const Surface& c = layer.window->content;
        const std::uint8_t* src =
            c.bgra.data() + (static_cast<std::size_t>(sy - layer.rect.top) * c.width +
                             (layer.clip.left - layer.rect.left)) *
                                4;
        std::memcpy(out + static_cast<std::size_t>(layer.clip.left - left) * 4, src,
                    static_cast<std::size_t>(layer.clip.right - layer.clip.left) * 4);
      }
    } else {
      std::memset(out, 0, base_row.size());
    }
    if (junk) {
      for (int x = 0; x < width; ++x)
        out[static_cast<std::size_t>(x) * 4 + 3] = junk_byte(left + x, sy);
    } else {
      for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(x) * 4 + 3] = 0;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

void World::State::key_event(int vk, bool down, bool from_input) {
  // A generic modifier stands for its left key; the generic state follows either side.
  auto side = [](int key) {
    switch (key) {
      case win32::VK_SHIFT:
        return win32::VK_LSHIFT;
      case win32::VK_CONTROL:
        return win32::VK_LCONTROL;
      case win32::VK_MENU:
        return win32::VK_LMENU;
      default:
        return key;
    }
  };
  auto set = [&](int key, bool is_down) {
    const auto k = static_cast<std::size_t>(key);
    if (is_down && !key_is_down[k]) key_pressed_since_query[k] = true;
    key_is_down[k] = is_down;
    if (is_down && from_input) key_held_by_input[k] = true;
    if (!is_down) key_held_by_input[k] = false;
  };
  const int key = side(vk);
  set(key, down);
  const std::pair<int, std::pair<int, int>> generic[] = {
      {win32::VK_SHIFT, {win32::VK_LSHIFT, win32::VK_RSHIFT}},
      {win32::VK_CONTROL, {win32::VK_LCONTROL, win32::VK_RCONTROL}},
      {win32::VK_MENU, {win32::VK_LMENU, win32::VK_RMENU}},
  };
  for (const auto& [g, sides] : generic) {
    if (key != sides.first && key != sides.second) continue;
    const bool either = key_is_down[static_cast<std::size_t>(sides.first)] ||
                        key_is_down[static_cast<std::size_t>(sides.second)];
    const auto gk = static_cast<std::size_t>(g);
    if (either && !key_is_down[gk]) key_pressed_since_query[gk] = true;
    key_is_down[gk] = either;
    key_held_by_input[gk] = key_held_by_input[static_cast<std::size_t>(sides.first)] ||
                            key_held_by_input[static_cast<std::size_t>(sides.second)];
  }
}

int virtual_key_of_scan(unsigned scan, bool extended) {
  if (extended) {
    switch (scan) {
      case 0x1C:
        return win32::VK_RETURN;  // keypad Enter
      case 0x1D:
        return win32::VK_RCONTROL;
      case 0x35:
        return 0x6F;  // keypad /
      case 0x38:
        return win32::VK_RMENU;
      case 0x47:
        return 0x24;  // Home
      case 0x48:
        return win32::VK_UP;
      case 0x49:
        return 0x21;  // Page Up
      case 0x4B:
        return 0x25;  // Left
      case 0x4D:
        return 0x27;  // Right
      case 0x4F:
        return 0x23;  // End
      case 0x50:
        return win32::VK_DOWN;
      case 0x51:
        return 0x22;  // Page Down
      case 0x52:
        return 0x2D;  // Insert
      case 0x53:
        return 0x2E;  // Delete
      case 0x5B:
        return 0x5B;  // left Windows key
      case 0x5C:
        return 0x5C;  // right Windows key
      case 0x5D:
        return 0x5D;  // Applications
      default:
        return 0;
    }
  }
  // Scan-code set 1, US layout; the keypad as with Num Lock on.
  static constexpr int kBase[0x59] = {
      0,    0x1B, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 0x08,
      0x09, 'Q',  'W',  'E',  'R',  'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 0x0D, 0xA2,
      'A',  'S',  'D',  'F',  'G',  'H',  'J',  'K',  'L',  0xBA, 0xDE, 0xC0, 0xA0, 0xDC, 'Z',
      'X',  'C',  'V',  'B',  'N',  'M',  0xBC, 0xBE, 0xBF, 0xA1, 0x6A, 0xA4, 0x20, 0x14, 0x70,
      0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x67, 0x68, 0x69, 0x6D,
      0x64, 0x65, 0x66, 0x6B, 0x61, 0x62, 0x63, 0x60, 0x6E, 0,    0,    0,    0x7A, 0x7B};
  return scan < 0x59 ? kBase[scan] : 0;
}

// ---------------------------------------------------------------------------------------------
// user32 queries

HWND World::State::get_foreground_window() {
  if (locked) return HWND{};
  return find(front) != nullptr ? front : HWND{};
}

BOOL World::State::is_window_call(HWND hwnd) { return find(hwnd) != nullptr ? 1 : 0; }

DWORD World::State::get_window_thread_process_id(HWND hwnd, DWORD* pid) {
  const WindowModel* w = find(hwnd);
  if (w == nullptr || w->thread == 0) {
    set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (pid != nullptr) *pid = w->pid;
  return w->thread;
}

int World::State::get_window_text(HWND hwnd, win32::LPWSTR text, int max_count) {
  if (text == nullptr || max_count <= 0) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WindowModel* w = find(hwnd);
  if (w == nullptr) {
    text[0] = 0;
    set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::size_t n = std::min(w->title.size(), static_cast<std::size_t>(max_count - 1));
  std::copy_n(w->title.data(), n, text);
  text[n] = 0;
  return static_cast<int>(n);
}

BOOL World::State::get_window_rect(HWND hwnd, RECT* rect) {
  const WindowModel* w = find(hwnd);
  if (w == nullptr) {
    set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (rect == nullptr) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  *rect = current_rect(*w);
  return 1;
}

BOOL World::State::get_cursor_pos(POINT* point) {
  if (locked) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  if (point == nullptr) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  *point = cursor_pos;
  return 1;
}

HWND World::State::window_from_point(POINT point) { return window_at(point); }

HWND World::State::get_ancestor(HWND hwnd, UINT flags) {
  const WindowModel* w = find(hwnd);
  if (w == nullptr) {
    if (hwnd) set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return HWND{};
  }
  switch (flags) {
    case win32::GA_PARENT:
      return w->parent;  // the desktop window is not modelled: null for a top-level window
    case win32::GA_ROOT:
    case win32::GA_ROOTOWNER:  // no owned windows in the model
      return root_of(hwnd);
    default:
      set_thread_error(win32::ERROR_INVALID_PARAMETER);
      return HWND{};
  }
}

SHORT World::State::get_async_key_state(int key) {
  if (key < 0 || key > 255 || locked) return 0;
  const auto k = static_cast<std::size_t>(key);
  int state = key_is_down[k] ? 0x8000 : 0;
  if (key_pressed_since_query[k]) state |= 1;
  key_pressed_since_query[k] = false;
  return static_cast<SHORT>(static_cast<std::uint16_t>(state));
}

BOOL World::State::set_cursor_pos(int x, int y) {
  if (locked) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  // Windows keeps the cursor on the screen.
  cursor_pos.x = std::clamp(x, screen.left, screen.right - 1);
  cursor_pos.y = std::clamp(y, screen.top, screen.bottom - 1);
  return 1;
}

BOOL World::State::set_foreground_window(HWND hwnd) {
  if (locked) {
    set_thread_error(win32::ERROR_ACCESS_DENIED);
    return 0;
  }
  if (find(hwnd) == nullptr) {
    set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const HWND root = root_of(hwnd);
  if (front == root) return 1;
  switch (policy) {
    case ForegroundPolicy::kAllow:
      front = root;
      bring_to_top(root);
      return 1;
    case ForegroundPolicy::kRefuse:
      return 0;
    case ForegroundPolicy::kPretend:
      return 1;
  }
  return 0;
}

BOOL World::State::show_window(HWND hwnd, int command) {
  WindowModel* w = find(hwnd);
  if (w == nullptr) {
    set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const BOOL was_visible = w->visible ? 1 : 0;
  switch (command) {
    case win32::SW_HIDE:
      w->visible = false;
      if (front == hwnd) pass_foreground_from(hwnd);
      break;
    case win32::SW_SHOWNORMAL:
    case win32::SW_SHOWNOACTIVATE:
      w->visible = true;
      apply_placement(*w, Placement::kNormal);
      break;
    case win32::SW_SHOWMINIMIZED:
    case win32::SW_MINIMIZE:
    case win32::SW_SHOWMINNOACTIVE:
    case win32::SW_FORCEMINIMIZE:
      w->visible = true;
      apply_placement(*w, Placement::kMinimized);
      break;
    case win32::SW_SHOWMAXIMIZED:
      w->visible = true;
      apply_placement(*w, Placement::kMaximized);
      break;
    case win32::SW_SHOW:
    case win32::SW_SHOWNA:
    case win32::SW_SHOWDEFAULT:
      w->visible = true;
      break;
    case win32::SW_RESTORE:
      w->visible = true;
      if (w->placement == Placement::kMinimized) {
        apply_placement(*w, w->restore_maximized ? Placement::kMaximized : Placement::kNormal);
      } else {
        apply_placement(*w, Placement::kNormal);
      }
      break;
    default:
      set_thread_error(win32::ERROR_INVALID_PARAMETER);
      return 0;
  }
  return was_visible;
}

}  // namespace varn::sim
