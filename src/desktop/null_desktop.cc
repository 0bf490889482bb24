#include "desktop/null_desktop.h"

#include "desktop/capture_limits.h"
#include "desktop/patch_grid.h"

namespace varn {
namespace {

ScreenFrame black_frame(int width, int height) {
  return ScreenFrame{width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
}

class NullClosureCapture final : public ClosureCapture {
 public:
  NullClosureCapture(int width, int height) : width_(width), height_(height) {}
  ScreenFrame read() override { return black_frame(width_, height_); }
  void close() override {}

 private:
  int width_;
  int height_;
};

}  // namespace

PatchSample NullDesktop::patch(Point) { return PatchSample(kPatchColours, Rgb{0, 0, 0}); }

ScreenFrame NullDesktop::frame(const WindowIdentity&) {
  return black_frame(kMinWindowSize, kMinWindowSize);
}

std::unique_ptr<ClosureCapture> NullDesktop::closure_capture(int, int, int width, int height) {
  check_capture_size(width, height);
  return std::make_unique<NullClosureCapture>(width, height);
}

ScreenFrame NullDesktop::region(int, int, int width, int height) {
  check_capture_size(width, height);
  return black_frame(width, height);
}

}  // namespace varn
