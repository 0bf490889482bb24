// The program folder where /proc names the running executable.
#include <cerrno>
#include <system_error>

#include "core/error.h"
#include "ui/window/settings_files.h"

namespace varn::ui {

std::filesystem::path program_folder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw_os_error(error.value(), "Cannot find the program folder: " + error.message() + ".");
  }
  return exe.parent_path();
}

}  // namespace varn::ui
