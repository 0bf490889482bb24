// A FIFO (named pipe) for the tests of readers that must refuse one without waiting: opening a
// FIFO that no process writes to blocks until a writer comes. POSIX only.
//
//   ASSERT_TRUE(make_fifo(fifo));
//   auto got = without_waiting(fifo, [&] { return read_capped(fifo, 16); });
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace varn::testing {

// Whether a FIFO could be made at `path`.
inline bool make_fifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0600) == 0;
}

// What `read` returns, run on a thread of its own. A read still waiting after ten seconds fails
// the test and is then let through: opening the FIFO for writing releases a waiting open, and
// closing it again gives the read its end of file.
template <class Read>
auto without_waiting(const std::filesystem::path& fifo, Read read) -> decltype(read()) {
  auto result = std::async(std::launch::async, read);
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the read is waiting on the FIFO " << fifo;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return result.get();
}

}  // namespace varn::testing
