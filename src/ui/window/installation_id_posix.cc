// Exclusive creation of the installation identifier's file with POSIX calls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "core/write_all.h"
#include "ui/window/installation_id.h"

namespace varn::ui {

bool create_new_file(const std::filesystem::path& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) return false;
    throw_os_error(error, "Cannot write " + path.string() + ": " + std::strerror(error) + ".");
  }
  int failure = write_all(fd, content);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(path.c_str());  // never leave a partial identifier behind
    throw_os_error(failure, "Cannot write " + path.string() + ": " + std::strerror(failure) + ".");
  }
  return true;
}

}  // namespace varn::ui
