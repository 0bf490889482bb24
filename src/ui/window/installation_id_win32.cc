// Exclusive creation of the installation identifier's file with the C runtime's wide-name calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/error.h"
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
  int failure = 0;
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t chunk = std::min<std::size_t>(content.size() - done, INT_MAX);
    const int n = ::_write(fd, content.data() + done, static_cast<unsigned>(chunk));
    if (n < 0) {
      failure = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::_close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::_wunlink(path.c_str());
    throw_os_error(failure, "Cannot write " + shown + ": " + std::strerror(failure) + ".");
  }
  return true;
}

}  // namespace varn::ui
