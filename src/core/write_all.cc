#include "core/write_all.h"

#include <atomic>
#include <cerrno>

#include "core/file_io_detail.h"

namespace varn {
namespace {

std::atomic<WriteCall> write_call{&file_io_detail::system_write};

}  // namespace

WriteCall set_write_call(WriteCall call) {
  return write_call.exchange(call != nullptr ? call : &file_io_detail::system_write);
}

int write_all(int fd, std::string_view content) {
  const WriteCall call = write_call.load();
  std::size_t done = 0;
  while (done < content.size()) {
    const long long n = call(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace varn
