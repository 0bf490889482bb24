#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "core/file_io.h"
#include "core/file_io_detail.h"

namespace varn {

using file_io_detail::Fd;

int file_io_detail::close_descriptor(int fd) { return ::close(fd) == 0 ? 0 : errno; }

std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string out(cap + 1, '\0');
  std::size_t have = 0;
  while (have < out.size()) {
    const ssize_t n = ::read(fd.get(), out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;  // also EISDIR: a folder is no settings file
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return out;
}

void atomic_bytes(const std::filesystem::path& path, std::string_view content,
                  std::string_view prefix, std::string_view suffix) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::path temp;
  int raw = -1;
  for (int attempt = 0; attempt < file_io_detail::kTempNameAttempts; ++attempt) {
    temp = folder / (std::string(prefix) + file_io_detail::temp_name_part() + std::string(suffix));
    raw = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (raw >= 0 || errno != EEXIST) break;
  }
  if (raw < 0) {
    const int create_error = errno;
    throw_os_error(create_error, file_io_detail::write_failure(path, create_error));
  }

  int failure = 0;
  {
    Fd fd(raw);
    // One logical write; the loop only resumes a write the kernel cut short.
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::write(fd.get(), content.data() + done, content.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        failure = errno;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    const int close_error = fd.close();
    if (failure == 0) failure = close_error;
  }
  if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;

  // Clean-up always runs; after a successful rename the temporary name is gone already.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    const int cleanup_error = errno;
    throw_os_error(cleanup_error, file_io_detail::write_failure(temp, cleanup_error));
  }
  if (failure != 0) throw_os_error(failure, file_io_detail::write_failure(path, failure));
}

}  // namespace varn
