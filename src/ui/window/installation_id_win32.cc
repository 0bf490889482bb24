// Exclusive creation of the installation identifier's file with the C runtime's wide-name calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "core/write_all.h"
#include "ui/window/installation_id.h"

namespace varn::ui {

bool create_new_file(const std::filesystem::path& path, std::string_view content) {
  const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
  const std::u8string u8 = path.u8string();
  const std::string shown(u8.begin(), u8.end());
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) return false;
    throw_os_error(error, "Cannot write " + shown + ": " + std::strerror(error) + ".");
  }
  int failure = write_all(fd, content);
  if (::_close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::_wunlink(path.c_str());
    throw_os_error(failure, "Cannot write " + shown + ": " + std::strerror(failure) + ".");
  }
  return true;
}

}  // namespace varn::ui
