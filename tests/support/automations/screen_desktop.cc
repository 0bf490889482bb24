#include "support/automations/screen_desktop.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "core/error.h"
#include "desktop/patch_grid.h"

namespace varn::testing {

namespace {

void check_region(int width, int height) {
  if (width < 1 || width > 4096 || height < 1 || height > 2304) {
    throw ValueError("Unsupported capture region.");
  }
}

class ScreenSurface : public ClosureCapture {
 public:
  ScreenSurface(ScreenDesktop& desktop, WindowRect rect) : desktop_(desktop), rect_(rect) {}

  ScreenFrame read() override {
    if (closed_) throw OsError("Closure capture is closed.");
    ++desktop_.surface_reads;
    if (desktop_.failing_surface_reads > 0) {
      --desktop_.failing_surface_reads;
      close();
      throw OsError("Cannot read the visible game screen.");
    }
    return desktop_.grab(rect_.left, rect_.top, rect_.width(), rect_.height());
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    ++desktop_.surfaces_closed;
  }

 private:
  ScreenDesktop& desktop_;
  WindowRect rect_;
  bool closed_ = false;
};

}  // namespace

ScreenDesktop::ScreenDesktop(FakeClock& clock, int width, int height)
    : screen{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)},
      clock_(clock) {}

int ScreenDesktop::inputs(const std::string& kind) const {
  return static_cast<int>(
      std::count_if(log.begin(), log.end(), [&](const ScreenInput& e) { return e.kind == kind; }));
}

std::optional<WindowIdentity> ScreenDesktop::identity(WindowHandle hwnd) {
  if (hwnd == kGame.handle) return kGame;
  return std::nullopt;
}

WindowRect ScreenDesktop::rect(WindowHandle hwnd) {
  if (hwnd != kGame.handle) throw OsError("Cannot read game window bounds.");
  return game_rect;
}

void ScreenDesktop::accept(const std::string& kind, Point point) {
  log.push_back({kind, point, clock_.now()});
  if (on_input) on_input(log.back());
}

void ScreenDesktop::click(Point point, const WindowIdentity& target) {
  if (front != target || point_owner != target) {
    throw OsError("Game lost focus or the click position is covered.");
  }
  accept("click", point);
}

void ScreenDesktop::press_enter(const WindowIdentity& target, const Guard& guard) {
  if (front != target || !guard()) {
    throw OsError("Enter stopped: game lost focus or the recognized dialog changed.");
  }
  accept("enter");
}

void ScreenDesktop::type_text(std::string_view, const WindowIdentity&, const Guard&) {
  throw std::logic_error("the store automations under test never type");
}
void ScreenDesktop::type_name(std::string_view, const WindowIdentity&, const Guard&) {
  throw std::logic_error("the store automations under test never type");
}
void ScreenDesktop::press_scans(const std::vector<std::uint16_t>&, const WindowIdentity&,
                                const Guard&) {
  throw std::logic_error("the store automations under test send no chords");
}
void ScreenDesktop::chat_key(std::string_view, const WindowIdentity&, const Guard&) {
  throw std::logic_error("the store automations under test send no chat keys");
}
void ScreenDesktop::pickup_key(bool, const WindowIdentity&, const Guard&) {
  throw std::logic_error("the store automations under test send no pickup key");
}

ScreenFrame ScreenDesktop::grab(int left, int top, int width, int height) {
  if (before_grab) before_grab();
  ScreenFrame out{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  // Row spans inside the screen are copied whole; everything else stays black.
  const int x0 = std::max(0, -left), x1 = std::min(width, screen.width - left);
  for (int y = 0; y < height && x0 < x1; ++y) {
    const int sy = top + y;
    if (sy < 0 || sy >= screen.height) continue;
    const std::size_t from = (std::size_t(sy) * screen.width + left + x0) * 4;
    const std::size_t to = (std::size_t(y) * width + x0) * 4;
    std::copy_n(screen.bgra.begin() + from, std::size_t(x1 - x0) * 4, out.bgra.begin() + to);
  }
  clock_.advance(capture_seconds);
  if (on_grab) on_grab({left, top, left + width, top + height});
  return out;
}

ScreenFrame ScreenDesktop::region(int left, int top, int width, int height) {
  check_region(width, height);
  ++region_calls;
  return grab(left, top, width, height);
}

PatchSample ScreenDesktop::patch(Point center) {
  const ScreenFrame f =
      region(center.x - PATCH_HALF_WIDTH, center.y - PATCH_HALF_HEIGHT, PATCH_WIDTH, PATCH_HEIGHT);
  return patch_sample(f, {PATCH_HALF_WIDTH, PATCH_HALF_HEIGHT});
}

ScreenFrame ScreenDesktop::frame(const WindowIdentity& target) {
  if (front != target) throw ValueError("Focus the captured game before detecting its dialog.");
  const WindowRect r = rect(target.handle);
  if (r.width() < 100 || r.width() > 4096 || r.height() < 100 || r.height() > 2304) {
    throw ValueError("Unsupported game window size for dialog detection.");
  }
  ++frame_calls;
  ScreenFrame out = region(r.left, r.top, r.width(), r.height());
  if (front != target) throw ValueError("Game lost focus during detection. Try again.");
  return out;
}

std::unique_ptr<ClosureCapture> ScreenDesktop::closure_capture(int left, int top, int width,
                                                               int height) {
  check_region(width, height);
  if (failing_surface_creations > 0) {
    --failing_surface_creations;
    throw OsError("Cannot allocate closure capture pixels.");
  }
  ++surfaces_made;
  surface_rects.push_back({left, top, left + width, top + height});
  return std::make_unique<ScreenSurface>(*this, WindowRect{left, top, left + width, top + height});
}

}  // namespace varn::testing
