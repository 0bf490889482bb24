// WindowsClosureCapture: a persistent capture surface for one screen rectangle (a screen device
// context, a memory device context and a 32-bit top-down DIB section selected into it), made once
// and read many times. Each read is one BitBlt, one GdiFlush and one copy of the section's bytes
// into a new frame; no GDI object is made or freed per read.
//
//   std::unique_ptr<ClosureCapture> c = desktop.closure_capture(left, top, 300, 120);
//   ScreenFrame now = c->read();   // independent of earlier reads
//   c->close();                    // releases once; later closes do nothing
//
// The surface is bound to the thread that made it: read and close refuse other threads. A
// construction that fails releases whatever it made before the error passes on; a read that fails
// in the system calls closes the surface. Destroying an open surface closes it on its own thread;
// on another thread nothing can be released: the objects stay until the process ends, and the
// destruction is reported as a misuse through the bindings (Library::report_misuse).
#pragma once

#include <thread>

#include "desktop/desktop_api.h"
#include "platform/win32/types.h"

namespace varn {

class Desktop;

class WindowsClosureCapture final : public ClosureCapture {
 public:
  // ValueError "Unsupported capture region." unless 1 ≤ width ≤ 4096 and 1 ≤ height ≤ 2304
  // (before any GDI call); left and top are taken as given. OsError when the surface cannot be
  // made. `desktop` must outlive the capture.
  WindowsClosureCapture(Desktop& desktop, int left, int top, int width, int height);
  ~WindowsClosureCapture() override;
  WindowsClosureCapture(const WindowsClosureCapture&) = delete;
  WindowsClosureCapture& operator=(const WindowsClosureCapture&) = delete;

  ScreenFrame read() override;
  void close() override;

  bool closed() const { return closed_; }
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void check_thread(const char* refusal) const;

  Desktop& d_;
  int left_;
  int top_;
  int width_;
  int height_;
  std::thread::id thread_;
  // Never reset to null, not even by close(): `closed_` alone tells that they were released.
  win32::HDC dc_{};
  win32::HDC memory_{};
  win32::HBITMAP bitmap_{};
  win32::HGDIOBJ old_{};
  void* bits_ = nullptr;
  bool closed_ = false;
};

}  // namespace varn
