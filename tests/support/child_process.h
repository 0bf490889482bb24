// A real child process for tests of process liveness: forked from the test, it runs a body,
// may send one line back, and then waits until it is killed.
//
//   ChildProcess child([](ChildProcess::Tell tell) { tell("ready"); });
//   child.message();        // "ready"
//   child.kill();           // SIGKILL
//   child.wait_exited();    // ended but not reaped: a zombie
//   child.reap();           // its pid is free now
//
// Fork from a test that runs no other thread. The child never returns into the test: it ends by
// the signal, or with status 1 when its body throws.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace varn::testing {

class ChildProcess {
 public:
  using Tell = const std::function<void(const std::string&)>&;

  explicit ChildProcess(const std::function<void(Tell)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(fds[0]);
      try {
        body([&](const std::string& line) {
          const std::string text = line + "\n";
          if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(1);
        });
      } catch (...) {
        ::_exit(1);
      }
      for (;;) ::pause();
    }
    ::close(fds[1]);
    from_child_ = fds[0];
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (!reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(from_child_);
  }

  pid_t pid() const { return pid_; }

  // The child's line (without its newline); throws when none comes within 30 seconds.
  std::string message() {
    std::string line;
    char c = 0;
    for (;;) {
      pollfd p{from_child_, POLLIN, 0};
      if (::poll(&p, 1, 30000) != 1 || ::read(from_child_, &c, 1) != 1) {
        throw std::runtime_error("the child sent no message");
      }
      if (c == '\n') return line;
      line += c;
    }
  }

  void kill() { ::kill(pid_, SIGKILL); }

  // Blocks until the child has ended, leaving it unreaped (a zombie).
  void wait_exited() {
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }

  void reap() {
    ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }

 private:
  pid_t pid_ = -1;
  int from_child_ = -1;
  bool reaped_ = false;
};

}  // namespace varn::testing
