// What the platform files of the file helpers (file_io_posix.cc, file_io_win32.cc) share, so the
// two builds name temporary files and word their errors the same way. Not for other callers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace varn::file_io_detail {

// How many temporary names are drawn before the create gives up with an already-exists error.
inline constexpr int kTempNameAttempts = 100;

// Eight characters drawn from [a-z0-9_], the random part of a temporary name.
std::string temp_name_part();

// Removes from `folder` the regular files named `prefix` + a random part + `suffix` whose last
// write is older than kStaleTemporaryAge. Errors are ignored: a file that cannot be examined or
// removed stays.
void remove_stale_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                              std::string_view suffix);

// "Cannot write <path>: <system message>." with the path in UTF-8 on every platform.
std::string write_failure(const std::filesystem::path& path, int errnum);

// Closes a C runtime file descriptor (close, or _close on Windows): 0, or the errno value of the
// failure. Defined by each platform file.
int close_descriptor(int fd);

// One system write of at most `size` bytes (::write, or ::_write with at most INT_MAX bytes on
// Windows): the bytes taken, or -1 with errno set. The call write_all makes unless a test put
// another in its place. Defined by each platform file.
long long system_write(int fd, const char* data, std::size_t size);

// Owns a file descriptor for the duration of one call.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close_descriptor(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the close's own error (a deferred write error shows here).
  int close() {
    const int error = close_descriptor(fd_);
    fd_ = -1;
    return error;
  }

 private:
  int fd_;
};

}  // namespace varn::file_io_detail
