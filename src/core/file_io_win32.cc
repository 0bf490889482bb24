// Bounded reads and the atomic file writer on Windows: the contract of file_io.h on the C
// runtime's file descriptors (which report errno, so OsError::code() compares with std::errc as
// it does elsewhere) and MoveFileExW for the replace, since the runtime's rename refuses an
// existing target.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/error.h"
#include "core/file_io.h"
#include "core/file_io_detail.h"
#include "core/write_all.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace varn {

using file_io_detail::Fd;

int file_io_detail::close_descriptor(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

namespace {

// The errno value of a Windows error of a file call, so both builds report the same codes.
int errno_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

// The runtime's read and write take an unsigned int count.
constexpr std::size_t kMaxChunk = INT_MAX;

// Opens a file for reading. A folder cannot be opened this way; a device ("CON", "NUL") or a
// pipe can, and is refused by is_regular_for_reading before any read could wait on it.
int open_for_reading(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// Whether an open_for_reading descriptor is a regular file; `size` receives its size.
bool is_regular_for_reading(int fd, long long& size) {
  struct _stat64 st {};
  if (fd < 0 || ::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  size = st.st_size;
  return true;
}

// Reads up to `count` bytes from the descriptor's position, looping over short reads.
std::optional<std::string> read_up_to(int fd, std::size_t count) {
  std::string out(count, '\0');
  std::size_t have = 0;
  while (have < out.size()) {
    const std::size_t want = std::min(out.size() - have, kMaxChunk);
    const int n = ::_read(fd, out.data() + have, static_cast<unsigned>(want));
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

long long file_io_detail::system_write(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min(size, kMaxChunk)));
}

std::optional<std::string> read_capped(const std::filesystem::path& path, std::size_t cap) {
  Fd fd(open_for_reading(path));
  long long size = 0;
  if (!is_regular_for_reading(fd.get(), size)) return std::nullopt;
  return read_up_to(fd.get(), cap + 1);
}

std::optional<std::string> read_tail(const std::filesystem::path& path, std::size_t count) {
  Fd fd(open_for_reading(path));
  long long size = 0;
  if (!is_regular_for_reading(fd.get(), size)) return std::nullopt;
  const auto whole = static_cast<unsigned long long>(size);
  if (whole > count && ::_lseeki64(fd.get(), static_cast<long long>(whole - count), SEEK_SET) < 0) {
    return std::nullopt;
  }
  return read_up_to(fd.get(), count);
}

void atomic_bytes(const std::filesystem::path& path, std::string_view content,
                  std::string_view prefix, std::string_view suffix, unsigned /*mode*/) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  file_io_detail::remove_stale_temporaries(folder, prefix, suffix);
  std::filesystem::path temp;
  int raw = -1;
  for (int attempt = 0; attempt < file_io_detail::kTempNameAttempts; ++attempt) {
    temp = folder / (std::string(prefix) + file_io_detail::temp_name_part() + std::string(suffix));
    // Exclusive create, owner read and write, not inherited by child processes.
    raw = ::_wopen(temp.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
    if (raw >= 0 || errno != EEXIST) break;
  }
  if (raw < 0) {
    const int create_error = errno;
    throw_os_error(create_error, file_io_detail::write_failure(path, create_error));
  }

  int failure = 0;
  {
    Fd fd(raw);
    // One logical write; the loop only resumes a write that was cut short.
    failure = write_all(fd.get(), content);
    const int close_error = fd.close();
    if (failure == 0) failure = close_error;
  }
  if (failure == 0) {
    // Replaced, the temporary name is free again and may already be another writer's file.
    if (::MoveFileExW(temp.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return;
    }
    failure = errno_of(::GetLastError());
  }

  if (::_wunlink(temp.c_str()) != 0 && errno != ENOENT) {
    const int cleanup_error = errno;
    throw_os_error(cleanup_error, file_io_detail::write_failure(temp, cleanup_error));
  }
  throw_os_error(failure, file_io_detail::write_failure(path, failure));
}

}  // namespace varn
