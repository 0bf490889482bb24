// Console attach of the windowed program: AttachConsole(ATTACH_PARENT_PROCESS), then the console's
// "CONOUT$" as the process's standard output and error handles, the C runtime's stdout and stderr
// and the standard C++ streams.
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "app/console.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn::app {

namespace {

// A handle the starter passed (a pipe, a file, its console): kept, so redirections still work.
bool given(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Writes straight to a console handle, unbuffered; for the standard C++ streams where the C
// runtime's stream cannot be reopened.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    DWORD written = 0;
    if (!::WriteFile(console_, text, static_cast<DWORD>(count), &written, nullptr)) return 0;
    return static_cast<std::streamsize>(written);
  }

 private:
  HANDLE console_;
};

// Binds the console as one standard output of this process. The C runtime's stream is reopened
// on "CONOUT$"; where that fails (Wine's runtime refuses to reopen a stream that had no handle
// at start), the C++ stream writes to the console itself.
void bind_console(DWORD which, std::FILE* stream, std::ostream& cpp_stream) {
  const HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  // The handle lives as long as the process: the streams may write until its very end.
  ::SetStdHandle(which, console);
  if (std::freopen("CONOUT$", "w", stream) != nullptr) return;
  cpp_stream.rdbuf(new ConsoleBuffer(console));  // kept to the end, like the stream itself
}

}  // namespace

void attach_parent_console() {
  const bool has_out = given(STD_OUTPUT_HANDLE);
  const bool has_err = given(STD_ERROR_HANDLE);
  if (has_out && has_err) return;
  // Fails when the parent has no console (started from the desktop): output then goes nowhere.
  // ERROR_ACCESS_DENIED means this process is attached already (Wine attaches a windowed child
  // to its starter's console itself): that console is used.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) return;
  if (!has_out) bind_console(STD_OUTPUT_HANDLE, stdout, std::cout);
  if (!has_err) bind_console(STD_ERROR_HANDLE, stderr, std::cerr);
}

}  // namespace varn::app
