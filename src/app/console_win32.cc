// Console attach of the windowed program: AttachConsole(ATTACH_PARENT_PROCESS), then "CONOUT$"
// reopened as the C runtime's stdout and stderr, which std::cout and std::cerr write through.
#include <cstdio>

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

}  // namespace

void attach_parent_console() {
  const bool has_out = given(STD_OUTPUT_HANDLE);
  const bool has_err = given(STD_ERROR_HANDLE);
  if (has_out && has_err) return;
  // Fails when the parent has no console (started from the desktop): output then goes nowhere.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // freopen keeps the FILE objects, so the streams bound to them follow.
  if (!has_out) std::freopen("CONOUT$", "w", stdout);
  if (!has_err) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace varn::app
