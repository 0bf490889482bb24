#include "support/session/fake_desktop.h"

#include <algorithm>

#include "core/error.h"
#include "desktop/capture_limits.h"
#include "desktop/patch_grid.h"
#include "reference/reference_renderer.h"

namespace varn::testing {
namespace {

// Where the own store window sits in a frame of the game window.
constexpr Point kStoreTopLeft{200, 120};

}  // namespace

int FakeDesktop::inputs(const std::string& kind) const {
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const InputEvent& e) { return e.kind == kind; }));
}

std::vector<double> FakeDesktop::times(const std::string& kind) const {
  std::vector<double> result;
  for (const InputEvent& e : log) {
    if (e.kind == kind) result.push_back(e.at);
  }
  return result;
}

void FakeDesktop::record(const std::string& kind, Point point, std::string text) {
  if (before_input) before_input(kind);
  if (keep_log) log.push_back({kind, point, std::move(text), clock_.now()});
}

std::optional<WindowIdentity> FakeDesktop::identity(WindowHandle hwnd) {
  if (hwnd == kGame.handle) return kGame;
  return std::nullopt;
}

WindowRect FakeDesktop::rect(WindowHandle hwnd) {
  if (failing_rects > 0 || hwnd != kGame.handle) {
    if (failing_rects > 0) --failing_rects;
    throw OsError("Cannot read game window bounds.");
  }
  return game_rect;
}

std::optional<WindowIdentity> FakeDesktop::owner(Point point) {
  if (covered.count({point.x, point.y})) return std::nullopt;
  return point_owner;
}

bool FakeDesktop::set_precise_timing(bool enabled) {
  precise_timing_calls.push_back(enabled);
  return enabled;
}

void FakeDesktop::click(Point point, const WindowIdentity& target) {
  if (front != target || owner(point) != target) {
    throw OsError("Game lost focus or the click position is covered.");
  }
  if (failing_clicks > 0) {
    --failing_clicks;
    throw OsError(
        "Windows rejected mouse input. If MapleStory runs as administrator, restart Varnlo as "
        "administrator too.");
  }
  record("click", point);
}

PatchSample FakeDesktop::patch(Point center) {
  ++patch_calls;
  clock_.advance(patch_seconds);
  auto it = shown_.find({center.x, center.y});
  return it == shown_.end() ? blank() : it->second;
}

void FakeDesktop::typing(const std::string& kind, std::string_view text,
                         const WindowIdentity& target, const Guard& guard, std::size_t chunk) {
  for (std::size_t at = 0; at < text.size(); at += chunk) {
    if (front != target || !guard()) {
      throw OsError("Typing stopped: dialog changed, emergency stop, or game lost focus.");
    }
  }
  record(kind, {}, std::string(text));
}

void FakeDesktop::type_text(std::string_view text, const WindowIdentity& target,
                            const Guard& guard) {
  typing("type_text", text, target, guard, 1);
}

void FakeDesktop::type_name(std::string_view text, const WindowIdentity& target,
                            const Guard& guard) {
  typing("type_name", text, target, guard, 4);
}

void FakeDesktop::press_enter(const WindowIdentity& target, const Guard& guard) {
  if (front != target || !guard()) {
    throw OsError("Enter stopped: game lost focus or the recognized dialog changed.");
  }
  record("enter");
}

void FakeDesktop::press_scans(const std::vector<std::uint16_t>&, const WindowIdentity& target,
                              const Guard& guard) {
  if (front != target || !guard()) {
    throw OsError("Keyboard action stopped: game focus or target changed.");
  }
  record("scans");
}

void FakeDesktop::chat_key(std::string_view key, const WindowIdentity& target, const Guard& guard) {
  if (key != "enter" && key != "up" && key != "down") throw ValueError("Unsupported chat key.");
  if (front != target || !guard()) throw OsError("Chat stopped: game focus or target changed.");
  record("chat", {}, std::string(key));
}

void FakeDesktop::pickup_key(bool down_key, const WindowIdentity& target, const Guard& guard) {
  if (down_key) {
    if (front != target || !guard()) {
      throw OsError("Pickup stopped: game focus or target changed.");
    }
    if (failing_pickup_presses > 0) {
      --failing_pickup_presses;
      throw OsError("Windows rejected pickup key input.");
    }
    record("pickup_down");
    return;
  }
  if (failing_pickup_releases > 0) {
    --failing_pickup_releases;
    throw OsError("Windows rejected pickup key input.");
  }
  record("pickup_up");
}

ScreenFrame FakeDesktop::frame(const WindowIdentity& target) {
  ++frame_calls;
  if (during_frame) during_frame();
  if (front != target) throw ValueError("Focus the captured game before detecting its dialog.");
  const WindowRect r = rect(target.handle);
  ScreenFrame frame = paint(r.left, r.top, r.width(), r.height());
  if (store_shown) {
    reference::render_owner_store(reference::OwnerStore::kFirst, 1.0, kStoreTopLeft, frame);
  }
  return frame;
}

std::unique_ptr<ClosureCapture> FakeDesktop::closure_capture(int, int, int, int) {
  throw OsError("Cannot capture the visible game window.");
}

ScreenFrame FakeDesktop::region(int left, int top, int width, int height) {
  check_capture_size(width, height);
  if (keep_log) regions.push_back({left, top, width, height});
  return paint(left, top, width, height);
}

ScreenFrame FakeDesktop::paint(int left, int top, int width, int height) {
  ScreenFrame frame{width, height, {}};
  frame.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
  auto put = [&](int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    frame.bgra[at] = static_cast<std::uint8_t>(c.b);
    frame.bgra[at + 1] = static_cast<std::uint8_t>(c.g);
    frame.bgra[at + 2] = static_cast<std::uint8_t>(c.r);
  };
  // Every grid point of a patch at a shown centre carries that sample's colour; other pixels are
  // the blank colour, so a patch cut from this frame equals what patch() answers.
  const Rgb background = blank()[0];
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(x, y, background);
  }
  for (const auto& [centre, sample] : shown_) {
    for (int i = 0; i < PATCH_COLOURS; ++i) {
      const int x = centre.first - PATCH_HALF_WIDTH + PATCH_COLUMN_STEP * (i % PATCH_COLUMNS);
      const int y = centre.second - PATCH_HALF_HEIGHT + PATCH_ROW_STEP * (i / PATCH_COLUMNS);
      put(x - left, y - top, sample[i]);
    }
  }
  return frame;
}

PatchSample dialog_sample() {
  PatchSample sample(48, Rgb{40, 60, 120});
  for (int i = 12; i < 24; ++i) sample[i] = Rgb{240, 240, 240};
  return sample;
}

PatchSample other_sample() {
  PatchSample sample(48, Rgb{200, 120, 30});
  for (int i = 0; i < 12; ++i) sample[i] = Rgb{0, 0, 0};
  return sample;
}

}  // namespace varn::testing
