#include "support/desktop/game_screen.h"

#include <algorithm>
#include <cstring>

#include "core/unicode.h"
#include "desktop/patch_grid.h"

namespace varn::testing {
namespace {

// Another program's window, away from both game windows the tests make.
constexpr win32::RECT kOtherRect{1700, 900, 1900, 1000};
constexpr std::uint32_t kOtherPid = 777;

// The name a key press is logged under, by its scan code.
std::string key_name(win32::WORD scan) {
  switch (scan) {
    case 28:
      return "enter";
    case 72:
      return "up";
    case 80:
      return "down";
    case 29:
      return "ctrl";
    case 30:
      return "a";
    case 44:
      return "z";
    default:
      return "scan " + std::to_string(scan);
  }
}

void put(ScreenFrame& frame, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
  std::uint8_t* p = frame.bgra.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
  p[0] = static_cast<std::uint8_t>(c.b);
  p[1] = static_cast<std::uint8_t>(c.g);
  p[2] = static_cast<std::uint8_t>(c.r);
}

// The whole screen in one colour, the fourth byte of every pixel 0.
ScreenFrame blank_screen(const win32::RECT& screen, Rgb background) {
  const int width = screen.right - screen.left;
  const int height = screen.bottom - screen.top;
  ScreenFrame f{width, height,
                std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(f, x, y, background);
  }
  return f;
}

}  // namespace

GameScreen::GameScreen(FakeClock& clock, win32::RECT rect, Rgb background)
    : desktop(world.loader(), exit_hooks),
      picture(blank_screen(world.screen(), background)),
      clock_(clock),
      rect_(rect),
      background_(background) {
  game_ = world.create_window({.pid = kGame.pid,
                               .title = u"MapleStory",
                               .rect = rect_,
                               .painter = [this](sim::Surface& s) { paint(s); },
                               .handle = win32::HWND{kGame.handle}});
  world.set_foreground(game_);
  world.set_cursor({0, 0});
  // The picture is read afresh at every grab: the window repaints from it first.
  world.before("BitBlt", [this](const sim::Call&) {
    if (before_grab) before_grab();
    world.invalidate(game_);
  });
  world.after("BitBlt", [this](const sim::Call& call) {
    clock_.advance(grab_seconds);
    if (after_grab) {
      const auto& a = call.args;  // (dest, x, y, width, height, source, left, top, raster)
      after_grab({static_cast<int>(a[6]), static_cast<int>(a[7]), static_cast<int>(a[6] + a[3]),
                  static_cast<int>(a[7] + a[4])});
    }
  });
  world.on_input([this](const sim::InputEvent& event) { log(event); });
  world.clear_calls();
}

void GameScreen::paint(sim::Surface& content) const {
  const win32::RECT r = world.rect(game_);
  for (int y = 0; y < content.height; ++y) {
    const int sy = r.top + y;
    if (sy < 0 || sy >= picture.height) continue;
    const int x0 = std::max(0, -r.left);
    const int x1 = std::min(content.width, picture.width - r.left);
    if (x0 >= x1) continue;
    std::memcpy(
        content.bgra.data() + (static_cast<std::size_t>(y) * content.width + x0) * 4,
        picture.bgra.data() + (static_cast<std::size_t>(sy) * picture.width + r.left + x0) * 4,
        static_cast<std::size_t>(x1 - x0) * 4);
  }
}

void GameScreen::show_patch(Point center, const PatchSample& sample) {
  for (int i = 0; i < kPatchColours; ++i) {
    put(picture, center.x - kPatchHalfWidth + kPatchColumnStep * (i % kPatchColumns),
        center.y - kPatchHalfHeight + kPatchRowStep * (i / kPatchColumns), sample.at(i));
  }
}

void GameScreen::hide_patch(Point center) {
  show_patch(center, PatchSample(kPatchColours, background_));
}

void GameScreen::focus_game() { world.set_foreground(game_); }

void GameScreen::focus_other() {
  if (!world.is_window(other_)) {
    other_ = world.create_window(
        {.pid = kOtherPid, .title = u"Notepad", .rect = kOtherRect, .fill = {200, 0, 0}});
  }
  world.set_foreground(other_);
}

void GameScreen::focus_none() { world.set_foreground(win32::HWND{}); }

void GameScreen::move_game(const WindowRect& rect) {
  world.move_window(game_, {rect.left, rect.top, rect.right, rect.bottom});
}

void GameScreen::cover(Point point) {
  world.create_window({.pid = kOtherPid,
                       .title = u"Notepad",
                       .rect = {point.x - 1, point.y - 1, point.x + 2, point.y + 2},
                       .fill = {200, 0, 0}});
}

void GameScreen::hold(const std::set<int>& keys) {
  for (int key : held_) world.set_key(key, false);
  held_ = keys;
  for (int key : held_) world.set_key(key, true);
}

void GameScreen::fail(std::string_view function, int count) {
  world.fail(function, {.result = 0, .count = count});
}

void GameScreen::log(const sim::InputEvent& event) {
  const double now = clock_.now();
  const win32::Input& input = event.input;
  const bool typing = input.type == win32::INPUT_KEYBOARD &&
                      (input.payload.keyboard.flags & win32::KEYEVENTF_UNICODE) != 0;
  if (typing) {
    const win32::Keyboard& key = input.payload.keyboard;
    const bool continued = last_unicode_call_.has_value();
    const bool batched = last_unicode_call_ == event.call;
    last_unicode_call_ = event.call;
    if (!continued) {
      typing_.clear();
      inputs.push_back({"type_text", {}, "", now});
      if (on_input) on_input(inputs.back());
    }
    if (batched) inputs.back().kind = "type_name";
    if ((key.flags & win32::KEYEVENTF_KEYUP) == 0) {
      typing_.push_back(static_cast<char16_t>(key.scan));
      inputs.back().text = utf16_to_utf8(typing_);
    }
    return;
  }
  last_unicode_call_.reset();
  GameInput logged{"", {}, "", now};
  if (input.type == win32::INPUT_MOUSE) {
    if ((input.payload.mouse.flags & win32::MOUSEEVENTF_LEFTDOWN) == 0) return;
    logged.kind = "click";
    logged.point = {event.cursor.x, event.cursor.y};
  } else {
    const win32::Keyboard& key = input.payload.keyboard;
    const std::string name = key_name(key.scan);
    if ((key.flags & win32::KEYEVENTF_KEYUP) != 0) {
      if (name != "z") return;
      logged.kind = "z_up";
    } else {
      logged.kind = name;
    }
  }
  inputs.push_back(std::move(logged));
  if (on_input) on_input(inputs.back());
}

int GameScreen::count(std::string_view kind) const {
  return static_cast<int>(std::count_if(inputs.begin(), inputs.end(),
                                        [&](const GameInput& e) { return e.kind == kind; }));
}

std::vector<double> GameScreen::times(std::string_view kind) const {
  std::vector<double> out;
  for (const GameInput& e : inputs) {
    if (e.kind == kind) out.push_back(e.at);
  }
  return out;
}

std::vector<Point> GameScreen::clicks() const {
  std::vector<Point> out;
  for (const GameInput& e : inputs) {
    if (e.kind == "click") out.push_back(e.point);
  }
  return out;
}

std::vector<WindowRect> GameScreen::grabs() const {
  std::vector<WindowRect> out;
  for (const sim::Call& call : world.calls("BitBlt")) {
    const auto& a = call.args;
    out.push_back({static_cast<int>(a[6]), static_cast<int>(a[7]), static_cast<int>(a[6] + a[3]),
                   static_cast<int>(a[7] + a[4])});
  }
  return out;
}

int GameScreen::region_grabs() const {
  return static_cast<int>(world.call_count("CreateCompatibleBitmap"));
}

int GameScreen::surfaces_made() const {
  const std::vector<sim::Call> made = world.calls("CreateDIBSection");
  return static_cast<int>(
      std::count_if(made.begin(), made.end(), [](const sim::Call& c) { return c.result != 0; }));
}

int GameScreen::grabs_of(int width, int height) const {
  int n = 0;
  for (const WindowRect& r : grabs()) n += r.width() == width && r.height() == height;
  return n;
}

}  // namespace varn::testing
