#include "support/ui/tk/screenshot.h"

#include "support/ui/tk/events.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tcl.h>
#include <tk.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifndef VARNLO_SCREENSHOT_DIR
#error "VARNLO_SCREENSHOT_DIR must name the folder for window screenshots"
#endif

namespace varn::test {
namespace {

Tk_Window tk_window(tk::Interp& tk, const tk::Widget& widget) {
  const Tk_Window main = Tk_MainWindow(tk.raw());
  const Tk_Window window = main ? Tk_NameToWindow(tk.raw(), widget.path().c_str(), main) : nullptr;
  if (!window) throw std::runtime_error("no Tk window " + widget.path());
  return window;
}

int shift_of(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

void show(tk::Interp& tk, const tk::Widget& toplevel) {
  tk.call({"wm", "geometry", toplevel, "+0+0"});
  tk.call({"wm", "deiconify", toplevel});
  tk.call({"raise", toplevel});
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!tk.call({"winfo", "viewable", toplevel}).to_bool()) {
    if (std::chrono::steady_clock::now() > end) throw std::runtime_error("window never mapped");
    if (!tk.do_one_event(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Expose events of the new mapping arrive after it; let them and the redraws they cause run.
  for (int i = 0; i < 5; ++i) {
    update_within(tk);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

tk::RgbaImage screenshot(tk::Interp& tk, const tk::Widget& window) {
  update_within(tk);
  const Tk_Window w = tk_window(tk, window);
  Display* display = Tk_Display(w);
  XSync(display, False);
  const int width = Tk_Width(w);
  const int height = Tk_Height(w);
  XImage* image = XGetImage(display, Tk_WindowId(w), 0, 0, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed for " + window.path());
  // XDestroyImage is a macro: it has no address to hand a unique_ptr.
  struct Destroy {
    void operator()(XImage* i) const { XDestroyImage(i); }
  };
  const std::unique_ptr<XImage, Destroy> owned(image);
  tk::RgbaImage out(width, height);
  unsigned long red = image->red_mask, green = image->green_mask, blue = image->blue_mask;
  if (!red && !green && !blue) {
    // Tk's Xlib emulation on Windows leaves the masks unset: its pixels are COLORREFs, 0x00BBGGRR.
    red = 0xff;
    green = 0xff00;
    blue = 0xff0000;
  }
  const int rs = shift_of(red), gs = shift_of(green), bs = shift_of(blue);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.set(x, y,
              tk::Rgba{std::uint8_t((p & red) >> rs), std::uint8_t((p & green) >> gs),
                       std::uint8_t((p & blue) >> bs), 255});
    }
  }
  return out;
}

tk::RgbaImage crop_to(const tk::RgbaImage& shot, tk::Interp& tk, const tk::Widget& top,
                      const tk::Widget& widget) {
  const int x0 =
      int(tk.call({"winfo", "rootx", widget}).to_int() - tk.call({"winfo", "rootx", top}).to_int());
  const int y0 =
      int(tk.call({"winfo", "rooty", widget}).to_int() - tk.call({"winfo", "rooty", top}).to_int());
  const int width = int(tk.call({"winfo", "width", widget}).to_int());
  const int height = int(tk.call({"winfo", "height", widget}).to_int());
  tk::RgbaImage out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.set(x, y, shot.at(x0 + x, y0 + y));
  }
  return out;
}

void move_pointer(tk::Interp& tk, const tk::Widget& widget, int x, int y) {
  tk.call({"event", "generate", widget, "<Motion>", "-warp", 1, "-x", x, "-y", y});
  // The server reports the crossing after the warp; give it time to arrive and be handled.
  for (int i = 0; i < 5; ++i) {
    update_within(tk);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Rgb dominant_colour(const tk::RgbaImage& image) {
  std::map<std::tuple<int, int, int>, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const tk::Rgba p = image.at(x, y);
      ++counts[{p.r, p.g, p.b}];
    }
  }
  const auto best =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (best == counts.end()) return {};
  return Rgb{std::get<0>(best->first), std::get<1>(best->first), std::get<2>(best->first)};
}

int count_colour(const tk::RgbaImage& image, Rgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const tk::Rgba p = image.at(x, y);
      n += p.r == colour.r && p.g == colour.g && p.b == colour.b;
    }
  }
  return n;
}

tk::RgbaImage over(const tk::RgbaImage& image, Rgb background) {
  tk::RgbaImage out(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const tk::Rgba p = image.at(x, y);
      out.set(x, y,
              p.a ? tk::Rgba{p.r, p.g, p.b, 255}
                  : tk::Rgba{std::uint8_t(background.r), std::uint8_t(background.g),
                             std::uint8_t(background.b), 255});
    }
  }
  return out;
}

tk::RgbaImage enlarged(const tk::RgbaImage& image, int factor) {
  tk::RgbaImage out(image.width() * factor, image.height() * factor);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) out.set(x, y, image.at(x / factor, y / factor));
  }
  return out;
}

std::filesystem::path write_png(const tk::RgbaImage& image, std::string_view name) {
  const std::filesystem::path folder = VARNLO_SCREENSHOT_DIR;
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / (std::string(name) + ".png");
  // 8-bit RGBA, one zlib stream of filter-0 rows: the plainest PNG, written with zlib alone so
  // the Windows build (which has no libpng) writes the same files.
  const std::size_t row = std::size_t(image.width()) * 4;
  std::vector<unsigned char> raw;
  raw.reserve((row + 1) * std::size_t(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    raw.push_back(0);
    const auto* begin = image.bytes().data() + std::size_t(y) * row;
    raw.insert(raw.end(), begin, begin + row);
  }
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) {
    throw std::runtime_error("zlib could not compress " + path.string());
  }
  packed.resize(packed_size);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  const auto be32 = [&out](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
  };
  const auto chunk = [&](const char* type, const unsigned char* data, std::size_t size) {
    be32(std::uint32_t(size));
    const std::size_t at = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data() + at), uInt(size + 4))));
  };
  unsigned char header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = std::uint8_t(std::uint32_t(image.width()) >> (24 - 8 * i));
    header[4 + i] = std::uint8_t(std::uint32_t(image.height()) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per channel
  header[9] = 6;  // colour type RGBA
  chunk("IHDR", header, sizeof header);
  chunk("IDAT", packed.data(), packed.size());
  chunk("IEND", nullptr, 0);
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace varn::test
