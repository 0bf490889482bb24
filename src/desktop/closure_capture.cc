#include "desktop/closure_capture.h"

#include <cstring>
#include <exception>

#include "core/error.h"
#include "desktop/capture_limits.h"
#include "desktop/desktop.h"

namespace varn {
namespace {

constexpr const char* PIXELS_UNALLOCATED = "Cannot allocate closure capture pixels.";
constexpr const char* BITMAP_UNSELECTED = "Cannot select closure capture bitmap.";
constexpr const char* CAPTURE_CLOSED = "Closure capture is closed.";
constexpr const char* READ_OTHER_THREAD = "Closure capture must stay on its creating thread.";
constexpr const char* CLOSE_OTHER_THREAD = "Closure capture must close on its creating thread.";
constexpr const char* FLUSH_FAILED = "Cannot synchronize closure capture.";
constexpr const char* DESTROYED_OTHER_THREAD =
    "A closure capture was destroyed open on another thread than the one that made it; its "
    "device contexts and bitmap stay until the program ends.";

}  // namespace

WindowsClosureCapture::WindowsClosureCapture(Desktop& desktop, int left, int top, int width,
                                             int height)
    : d_(desktop), left_(left), top_(top), width_(width), height_(height) {
  check_capture_size(width, height);
  thread_ = std::this_thread::get_id();
  try {
    dc_ = d_.api().GetDC(win32::HWND{});
    if (!dc_) throw OsError(SCREEN_UNAVAILABLE);
    memory_ = d_.gdi().CreateCompatibleDC(dc_);
    if (!memory_) throw OsError(CAPTURE_UNALLOCATED);
    const win32::BitmapHeader header = win32::make_bitmap_header(width_, -height_);
    bitmap_ =
        d_.gdi().CreateDIBSection(dc_, &header, win32::DIB_RGB_COLORS, &bits_, win32::HANDLE{}, 0);
    if (!bitmap_ || bits_ == nullptr) throw OsError(PIXELS_UNALLOCATED);
    const win32::HGDIOBJ previous = d_.gdi().SelectObject(memory_, bitmap_);
    if (!previous || previous == win32::HGDI_ERROR) throw OsError(BITMAP_UNSELECTED);
    old_ = previous;
  } catch (...) {
    close();  // a failure of close() itself replaces the one that brought us here
    throw;
  }
}

WindowsClosureCapture::~WindowsClosureCapture() {
  if (closed_) return;
  try {
    if (std::this_thread::get_id() != thread_) {
      // Nothing can be released here; the leak is reported, never silent.
      d_.gdi().report_misuse(DESTROYED_OTHER_THREAD);
      return;
    }
    close();
  } catch (...) {
  }
}

void WindowsClosureCapture::check_thread(const char* refusal) const {
  if (std::this_thread::get_id() != thread_) throw OsError(refusal);
}

ScreenFrame WindowsClosureCapture::read() {
  if (closed_) throw OsError(CAPTURE_CLOSED);
  check_thread(READ_OTHER_THREAD);
  try {
    if (d_.gdi().BitBlt(memory_, 0, 0, width_, height_, dc_, left_, top_, win32::SRCCOPY) == 0) {
      throw OsError(SCREEN_UNREADABLE);
    }
    // GDI may defer its writes into the section; they must land before the bytes are copied.
    if (d_.gdi().GdiFlush() == 0) throw OsError(FLUSH_FAILED);
    const auto* first = static_cast<const std::uint8_t*>(bits_);
    const std::size_t size = static_cast<std::size_t>(width_) * height_ * 4;
    return ScreenFrame{width_, height_, std::vector<std::uint8_t>(first, first + size)};
  } catch (...) {
    close();
    throw;
  }
}

void WindowsClosureCapture::close() {
  if (closed_) return;
  check_thread(CLOSE_OTHER_THREAD);
  closed_ = true;  // before the first release, so nothing is ever released twice
  std::exception_ptr failure;
  const auto attempt = [&](const auto& step) {
    try {
      step();
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (memory_ && old_) attempt([&] { d_.gdi().SelectObject(memory_, old_); });
  if (bitmap_) attempt([&] { d_.gdi().DeleteObject(bitmap_); });
  if (memory_) attempt([&] { d_.gdi().DeleteDC(memory_); });
  if (dc_) attempt([&] { d_.api().ReleaseDC(win32::HWND{}, dc_); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace varn
