#include "reference/png_screenshot.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace varn::reference {
namespace {

constexpr png_uint_32 kLargestSide = 16384;

// Frees libpng's state for the image however the read ends.
struct ImageGuard {
  png_image& image;
  ~ImageGuard() { png_image_free(&image); }
};

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
  throw std::runtime_error("Cannot read screenshot " + path.string() + ": " + why);
}

}  // namespace

ScreenFrame read_png_screenshot(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const ImageGuard guard{image};
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) refuse(path, image.message);
  if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
      image.height > kLargestSide) {
    refuse(path, "the image is empty or larger than 16384 pixels on a side");
  }
  image.format = PNG_FORMAT_BGRA;
  ScreenFrame frame{static_cast<int>(image.width), static_cast<int>(image.height),
                    std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // Row stride 0: rows packed top-down, as in a frame; no colour map, no background.
  if (png_image_finish_read(&image, nullptr, frame.bgra.data(), 0, nullptr) == 0) {
    refuse(path, image.message);
  }
  return frame;
}

}  // namespace varn::reference
