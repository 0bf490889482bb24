// GDI of the simulated desktop: screen, window and memory device contexts, compatible bitmaps
// and DIB sections, selection, BitBlt with SRCCOPY, GetDIBits and the GdiFlush rule, with the
// accounting of live objects and misuses.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/sim/world_state.h"

namespace varn::sim {

namespace {

// Bitmaps larger than this are refused as Windows refuses what it cannot allocate.
constexpr std::size_t kMaxBitmapBytes = std::size_t{1} << 30;

bool fits(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 <= kMaxBitmapBytes;
}

bool overlaps_pending(const std::vector<RECT>& pending, const RECT& r) {
  return std::find(pending.begin(), pending.end(), r) != pending.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// user32 device contexts

HDC World::State::get_dc(HWND hwnd) {
  if (hwnd && find(hwnd) == nullptr) {
    set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
    return HDC{};
  }
  const HDC dc{issue(hwnd ? Issued::kWindowDc : Issued::kScreenDc)};
  DcModel model;
  model.kind = hwnd ? DcKind::kWindow : DcKind::kScreen;
  model.window = hwnd;
  model.thread = std::this_thread::get_id();
  dcs.emplace(dc, model);
  return dc;
}

int World::State::release_dc(HWND hwnd, HDC dc) {
  const auto it = dcs.find(dc);
  if (it == dcs.end()) {
    const Issued was = issued_as(dc.value);
    if (was == Issued::kScreenDc || was == Issued::kWindowDc) {
      misuse("ReleaseDC released a device context twice.");
    } else if (dc) {
      misuse("ReleaseDC was given a handle that is not a device context from GetDC.");
    }
    return 0;
  }
  DcModel& model = it->second;
  if (model.kind == DcKind::kMemory) {
    misuse("ReleaseDC was given a memory device context; those are deleted with DeleteDC.");
    return 0;
  }
  if (model.window != hwnd) {
    misuse("ReleaseDC named another window than the one its device context was obtained for.");
    return 0;
  }
  if (model.thread != std::this_thread::get_id()) {
    misuse("A device context was released on another thread than the one that obtained it.");
    return 0;
  }
  dcs.erase(it);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// gdi32

HDC World::State::create_compatible_dc(HDC dc) {
  if (dc && dcs.count(dc) == 0) {
    misuse("CreateCompatibleDC was given a device context that is not live.");
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return HDC{};
  }
  const HDC memory{issue(Issued::kMemoryDc)};
  DcModel model;
  model.kind = DcKind::kMemory;
  model.thread = std::this_thread::get_id();
  model.selected = stock_bitmap;
  dcs.emplace(memory, model);
  return memory;
}

HBITMAP World::State::create_compatible_bitmap(HDC dc, int width, int height) {
  if (dcs.count(dc) == 0) {
    if (dc) misuse("CreateCompatibleBitmap was given a device context that is not live.");
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return HBITMAP{};
  }
  if (width <= 0 || height <= 0) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return HBITMAP{};
  }
  if (!fits(width, height)) {
    set_thread_error(win32::ERROR_NOT_ENOUGH_MEMORY);
    return HBITMAP{};
  }
  const HBITMAP handle{issue(Issued::kBitmap)};
  BitmapModel model;
  model.width = width;
  model.height = height;
  model.pixels = std::make_unique<std::uint8_t[]>(model.bytes());
  bitmaps.emplace(handle, std::move(model));
  return handle;
}

HBITMAP World::State::create_dib_section(HDC dc, const win32::BitmapHeader* header, UINT usage,
                                         void** bits, HANDLE section, DWORD offset) {
  if (bits != nullptr) *bits = nullptr;
  if (dc && dcs.count(dc) == 0) {
    misuse("CreateDIBSection was given a device context that is not live.");
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return HBITMAP{};
  }
  // 32-bit BI_RGB pixels in process memory are modelled; anything else is refused.
  if (header == nullptr || header->size < sizeof(win32::BitmapHeader) || header->planes != 1 ||
      header->bits != 32 || header->compression != win32::BI_RGB || header->width <= 0 ||
      header->height == 0 || header->height == INT32_MIN || usage != win32::DIB_RGB_COLORS ||
      section || offset != 0) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return HBITMAP{};
  }
  const int width = header->width;
  const int height = header->height < 0 ? -header->height : header->height;
  if (!fits(width, height)) {
    set_thread_error(win32::ERROR_NOT_ENOUGH_MEMORY);
    return HBITMAP{};
  }
  const HBITMAP handle{issue(Issued::kDibSection)};
  BitmapModel model;
  model.width = width;
  model.height = height;
  model.dib = true;
  model.top_down = header->height < 0;
  model.pixels = std::make_unique<std::uint8_t[]>(model.bytes());
  void* address = model.pixels.get();
  bitmaps.emplace(handle, std::move(model));
  if (omit_bits > 0) {
    --omit_bits;
  } else if (bits != nullptr) {
    *bits = address;
  }
  return handle;
}

void World::State::flush(BitmapModel& b) {
  for (const RECT& r : b.pending) {
    const std::size_t from = static_cast<std::size_t>(r.left) * 4;
    const std::size_t n = static_cast<std::size_t>(r.right - r.left) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
      std::memcpy(b.row(b.pixels.get(), y) + from, b.row(b.shadow.get(), y) + from, n);
    }
  }
  b.pending.clear();
}

BOOL World::State::gdi_flush() {
  for (auto& [handle, b] : bitmaps) {
    if (!b.pending.empty()) flush(b);
  }
  return 1;
}

HGDIOBJ World::State::select_object(HDC dc, HGDIOBJ object) {
  const auto d = dcs.find(dc);
  if (d == dcs.end()) {
    misuse("SelectObject was given a device context that is not live.");
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return HGDIOBJ{};
  }
  const bool stock = object == stock_bitmap;
  const auto b = bitmaps.find(object);
  if (!stock && b == bitmaps.end()) {
    const Issued was = issued_as(object.value);
    if (was == Issued::kBitmap || was == Issued::kDibSection) {
      misuse("SelectObject was given a bitmap that was deleted.");
    } else {
      misuse("SelectObject was given a handle that is not a bitmap.");
    }
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return HGDIOBJ{};
  }
  if (d->second.kind != DcKind::kMemory) {
    misuse("A bitmap can be selected only into a memory device context.");
    return HGDIOBJ{};
  }
  const HGDIOBJ previous = d->second.selected;
  if (previous == object) return previous;
  if (!stock && b->second.selected_into) {
    misuse("SelectObject was given a bitmap already selected into another device context.");
    return HGDIOBJ{};
  }
  if (const auto p = bitmaps.find(previous); p != bitmaps.end()) p->second.selected_into = HDC{};
  if (!stock) b->second.selected_into = dc;
  d->second.selected = object;
  return previous;
}

BOOL World::State::bit_blt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                           int source_y, DWORD rop) {
  if ((rop & ~win32::CAPTUREBLT) != win32::SRCCOPY) {
    std::ostringstream text;
    text << "BitBlt raster operation 0x" << std::hex << rop << " is not modelled; only SRCCOPY is.";
    misuse(text.str());
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto d = dcs.find(dest);
  const auto s = dcs.find(source);
  if (d == dcs.end() || s == dcs.end()) {
    misuse("BitBlt was given a device context that is not live.");
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return 0;
  }
  if (d->second.kind != DcKind::kMemory) {
    misuse("BitBlt onto the screen or a window is not modelled.");
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (width < 0 || height < 0) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto t = bitmaps.find(d->second.selected);
  if (width == 0 || height == 0 || t == bitmaps.end()) return 1;  // nothing, or the stock 1 x 1
  BitmapModel& target = t->second;

  // The part of the destination rectangle inside the bitmap, and where it reads from (64-bit:
  // callers may pass any coordinates).
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{x} + width, target.width));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{y} + height, target.height));
  if (x0 >= x1 || y0 >= y1) return 1;
  const std::int64_t from_x = std::int64_t{source_x} + (x0 - std::int64_t{x});
  const std::int64_t from_y = std::int64_t{source_y} + (y0 - std::int64_t{y});
  const int w = x1 - x0;
  const int h = y1 - y0;

  // A screen or window source: where on the screen its (0, 0) lies.
  std::int64_t origin_x = 0;
  std::int64_t origin_y = 0;
  const bool from_screen = s->second.kind != DcKind::kMemory;
  if (from_screen) {
    if (locked) {
      set_thread_error(win32::ERROR_ACCESS_DENIED);
      return 0;
    }
    if (s->second.kind == DcKind::kWindow) {
      const WindowModel* win = find(s->second.window);
      if (win == nullptr) {
        set_thread_error(win32::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      const RECT r = current_rect(*win);
      origin_x = r.left;
      origin_y = r.top;
    }
  }

  const auto sb = from_screen ? bitmaps.end() : bitmaps.find(s->second.selected);
  if (sb != bitmaps.end() && !sb->second.pending.empty()) flush(sb->second);

  std::uint8_t* base = target.pixels.get();
  if (target.dib) {
    // GDI batches the write; it reaches the section's memory at GdiFlush.
    if (!target.shadow) target.shadow = std::make_unique<std::uint8_t[]>(target.bytes());
    base = target.shadow.get();
    const RECT r{x0, y0, x1, y1};
    if (!overlaps_pending(target.pending, r)) target.pending.push_back(r);
  }
  auto row_at = [&](int row) {
    return target.row(base, y0 + row) + static_cast<std::size_t>(x0) * 4;
  };

  if (from_screen) {
    compose(origin_x + from_x, origin_y + from_y, w, h, row_at, true);
    return 1;
  }

  // Memory to memory: copy what lies inside the source bitmap, black elsewhere.
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(w) * h * 4, 0);
  if (sb != bitmaps.end()) {
    const BitmapModel& src = sb->second;
    const std::int64_t cx0 = std::max<std::int64_t>(from_x, 0);
    const std::int64_t cx1 = std::min<std::int64_t>(from_x + w, src.width);
    for (int row = 0; row < h && cx0 < cx1; ++row) {
      const std::int64_t sy = from_y + row;
      if (sy < 0 || sy >= src.height) continue;
      std::memcpy(
          copy.data() +
              (static_cast<std::size_t>(row) * w + static_cast<std::size_t>(cx0 - from_x)) * 4,
          src.row(src.pixels.get(), static_cast<int>(sy)) + static_cast<std::size_t>(cx0) * 4,
          static_cast<std::size_t>(cx1 - cx0) * 4);
    }
  }
  for (int row = 0; row < h; ++row) {
    std::memcpy(row_at(row), copy.data() + static_cast<std::size_t>(row) * w * 4,
                static_cast<std::size_t>(w) * 4);
  }
  return 1;
}

int World::State::get_di_bits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                              win32::BitmapHeader* header, UINT usage) {
  if (dcs.count(dc) == 0) {
    if (dc) misuse("GetDIBits was given a device context that is not live.");
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return 0;
  }
  const auto b = bitmaps.find(bitmap);
  if (b == bitmaps.end()) {
    const Issued was = issued_as(bitmap.value);
    if (was == Issued::kBitmap || was == Issued::kDibSection) {
      misuse("GetDIBits was given a bitmap that was deleted.");
    }
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return 0;
  }
  BitmapModel& src = b->second;
  if (src.selected_into) {
    misuse("GetDIBits was given a bitmap still selected into a device context.");
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Reading 32-bit BI_RGB rows of the bitmap's own width is modelled; the header-only query
  // (null bits) and format conversions are not.
  if (bits == nullptr || header == nullptr || header->size < sizeof(win32::BitmapHeader) ||
      header->planes != 1 || header->bits != 32 || header->compression != win32::BI_RGB ||
      header->width != src.width || header->height == 0 || usage != win32::DIB_RGB_COLORS) {
    set_thread_error(win32::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!src.pending.empty()) flush(src);
  const bool top_down = header->height < 0;
  const auto total = static_cast<UINT>(src.height);
  const UINT copied = start >= total ? 0 : std::min(lines, total - start);
  auto* out = static_cast<std::uint8_t*>(bits);
  for (UINT r = 0; r < copied; ++r) {
    // Scan line `start + r` of the DIB: counted from the top when top-down, else from the bottom.
    const int line = static_cast<int>(start + r);
    const int row = top_down ? line : src.height - 1 - line;
    std::memcpy(out + src.stride() * r, src.row(src.pixels.get(), row), src.stride());
  }
  return static_cast<int>(copied);
}

BOOL World::State::delete_object(HGDIOBJ object) {
  if (object == stock_bitmap) return 1;  // deleting a stock object is harmless
  const auto b = bitmaps.find(object);
  if (b == bitmaps.end()) {
    const Issued was = issued_as(object.value);
    if (was == Issued::kBitmap || was == Issued::kDibSection) {
      misuse("DeleteObject deleted an object twice.");
    } else if (object) {
      misuse("DeleteObject was given a handle that is not a GDI object.");
    }
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return 0;
  }
  if (b->second.selected_into) {
    misuse("DeleteObject was given a bitmap still selected into a device context.");
    return 0;
  }
  bitmaps.erase(b);
  return 1;
}

BOOL World::State::delete_dc(HDC dc) {
  const auto d = dcs.find(dc);
  if (d == dcs.end()) {
    const Issued was = issued_as(dc.value);
    if (was == Issued::kMemoryDc) {
      misuse("DeleteDC deleted a device context twice.");
    } else if (was == Issued::kScreenDc || was == Issued::kWindowDc) {
      misuse("DeleteDC was given a device context from GetDC; those are released with ReleaseDC.");
    } else if (dc) {
      misuse("DeleteDC was given a handle that is not a device context.");
    }
    set_thread_error(win32::ERROR_INVALID_HANDLE);
    return 0;
  }
  if (d->second.kind != DcKind::kMemory) {
    misuse("DeleteDC was given a device context from GetDC; those are released with ReleaseDC.");
    return 0;
  }
  // Windows lets go of the selected bitmap with the device context.
  if (const auto b = bitmaps.find(d->second.selected); b != bitmaps.end()) {
    b->second.selected_into = HDC{};
  }
  dcs.erase(d);
  return 1;
}

}  // namespace varn::sim
