// The write loop of every file writer of the program (atomic_bytes, the installers' files, the
// settings migration's new files, the installation identifier): all of a content through one
// descriptor of the C runtime, resuming writes the system cut short.
//
//   if (const int error = write_all(fd, content); error != 0) fail(error, path);
//
// A write that takes nothing of a non-empty rest fails the loop with EIO: asking again would get
// the same answer for ever, and the file would be left short while the program hangs.
#pragma once

#include <cstddef>
#include <string_view>

namespace varn {

// 0 once every byte is written, else the errno value of the failure.
int write_all(int fd, std::string_view content);

// One system write as write_all makes it: the number of bytes taken, or -1 with errno set.
using WriteCall = long long (*)(int fd, const char* data, std::size_t size);

// Puts `call` in the place of the system write (::write, ::_write on Windows) behind every
// write_all of this process, so a test can give the writers a system that takes nothing; nullptr
// puts the system's own back. Returns the call that was in place. Only while no other thread
// writes files.
WriteCall set_write_call(WriteCall call);

}  // namespace varn
