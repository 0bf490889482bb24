#include "reference/frame_paint.h"

#include <algorithm>
#include <cstdint>

namespace varn::reference {

ScreenFrame blank_frame(int width, int height, Rgb colour) {
  ScreenFrame f{width, height,
                std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::size_t i = 0; i < f.bgra.size(); i += 4) {
    f.bgra[i] = static_cast<std::uint8_t>(colour.b);
    f.bgra[i + 1] = static_cast<std::uint8_t>(colour.g);
    f.bgra[i + 2] = static_cast<std::uint8_t>(colour.r);
    f.bgra[i + 3] = 255;
  }
  return f;
}

void put(ScreenFrame& frame, int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
  const std::size_t at = (static_cast<std::size_t>(y) * frame.width + x) * 4;
  frame.bgra[at] = static_cast<std::uint8_t>(colour.b);
  frame.bgra[at + 1] = static_cast<std::uint8_t>(colour.g);
  frame.bgra[at + 2] = static_cast<std::uint8_t>(colour.r);
}

void fill(ScreenFrame& frame, const PanelBox& box, Rgb colour) {
  const int x0 = std::max(box.left, 0);
  const int y0 = std::max(box.top, 0);
  const int x1 = std::min(box.left + box.width, frame.width);
  const int y1 = std::min(box.top + box.height, frame.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) put(frame, x, y, colour);
  }
}

}  // namespace varn::reference
