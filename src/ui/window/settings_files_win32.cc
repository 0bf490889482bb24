// The program folder from the module file name of the running executable.
#include <cerrno>
#include <string>

#include "core/error.h"
#include "ui/window/settings_files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn::ui {

std::filesystem::path program_folder() {
  // Long paths may pass MAX_PATH: grow the buffer while the name was cut short.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) throw_os_error(EIO, "Cannot find the program folder.");
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace varn::ui
