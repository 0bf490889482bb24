#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/error.h"
#include "core/file_io.h"
#include "core/file_io_detail.h"
#include "core/write_all.h"

namespace varn {

using file_io_detail::Fd;

int file_io_detail::close_descriptor(int fd) { return ::close(fd) == 0 ? 0 : errno; }

long long file_io_detail::system_write(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}

namespace {

// Opens a file for reading without waiting: O_NONBLOCK keeps the open of a FIFO without a
// writer from blocking until one comes, O_NOCTTY a terminal from becoming ours.
int open_for_reading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// Whether an open_for_reading descriptor is a regular file, made blocking again for its reads;
// `size` receives its size. The type is read from the open descriptor, so nothing can be swapped
// in between.
bool is_regular_for_reading(int fd, off_t& size) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Regular files ignore O_NONBLOCK on local file systems; clearing it keeps any other file
  // system from answering a read with EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  size = st.st_size;
  return true;
}

// Reads up to `count` bytes from the descriptor's position, looping over short reads.
std::optional<std::string> read_up_to(int fd, std::size_t count) {
  std::string out(count, '\0');
  std::size_t have = 0;
  while (have < out.size()) {
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return out;
}

}  // namespace

std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap) {
  Fd fd(open_for_reading(path));
  off_t size = 0;
  if (!is_regular_for_reading(fd.get(), size)) return std::nullopt;
  return read_up_to(fd.get(), cap + 1);
}

std::optional<std::string> read_tail(const std::filesystem::path& path, std::size_t count) {
  Fd fd(open_for_reading(path));
  off_t size = 0;
  if (!is_regular_for_reading(fd.get(), size)) return std::nullopt;
  const auto whole = static_cast<std::uintmax_t>(size);
  if (whole > count && ::lseek(fd.get(), static_cast<off_t>(whole - count), SEEK_SET) < 0) {
    return std::nullopt;
  }
  return read_up_to(fd.get(), count);
}

void atomic_bytes(const std::filesystem::path& path, std::string_view content,
                  std::string_view prefix, std::string_view suffix, unsigned mode) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  file_io_detail::remove_stale_temporaries(folder, prefix, suffix);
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
    // Set on the open file, so the umask plays no part and the bits hold before the rename.
    if (mode != 0600 && ::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) failure = errno;
    // One logical write; the loop only resumes a write the kernel cut short.
    if (failure == 0) failure = write_all(fd.get(), content);
    const int close_error = fd.close();
    if (failure == 0) failure = close_error;
  }
  if (failure == 0) {
    // Renamed, the temporary name is free again and may already be another writer's file.
    if (::rename(temp.c_str(), path.c_str()) == 0) return;
    failure = errno;
  }

  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    const int cleanup_error = errno;
    throw_os_error(cleanup_error, file_io_detail::write_failure(temp, cleanup_error));
  }
  throw_os_error(failure, file_io_detail::write_failure(path, failure));
}

}  // namespace varn
