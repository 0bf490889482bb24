// The system steps of update_os.h on POSIX: open/write/fchmod, mkdir and mkdtemp, link() as the
// move that never replaces, posix_spawn for starting a program.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/error.h"
#include "core/write_all.h"
#include "update/update_os.h"

extern char** environ;

namespace varn {
namespace {

[[noreturn]] void fail(int errnum, const char* action, const std::filesystem::path& path) {
  throw_os_error(errnum,
                 std::string(action) + " " + path_text(path) + ": " + std::strerror(errnum) + ".");
}

// Owns a descriptor; close() reports the close's own error (a deferred write error shows there).
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace

std::filesystem::path running_executable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) fail(ec.value(), "Cannot find the running program at", "/proc/self/exe");
  return exe;
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void set_environment_variable(const char* name, const std::string& value) {
  if (::setenv(name, value.c_str(), 1) != 0) {
    const int e = errno;
    throw_os_error(e, std::string("Cannot set ") + name + ": " + std::strerror(e) + ".");
  }
}

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    throw OsError("Cannot find the home folder of this user.");
  }
  return found->pw_dir;
}

bool create_private_folder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  if (errno == EEXIST) return false;
  fail(errno, "Cannot create the folder", path);
}

std::filesystem::path create_temp_folder(const std::filesystem::path& parent,
                                         std::string_view prefix) {
  std::string name = path_text(parent / (std::string(prefix) + "XXXXXX"));
  if (::mkdtemp(name.data()) == nullptr) fail(errno, "Cannot create a folder in", parent);
  return name;
}

void write_file_mode(const std::filesystem::path& path, std::string_view content, unsigned mode) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) fail(errno, "Cannot write", path);
  int failure = write_all(fd.get(), content);
  // On the open file, so the umask plays no part.
  if (failure == 0 && ::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) failure = errno;
  const int close_error = fd.close();
  if (failure == 0) failure = close_error;
  if (failure != 0) fail(failure, "Cannot write", path);
}

bool place_new_file(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temp = path_text(folder / ".varn-migrate-XXXXXX");
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));  // exclusive, 0600
  if (fd.get() < 0) fail(errno, "Cannot write", path);
  int failure = write_all(fd.get(), content);
  const int close_error = fd.close();
  if (failure == 0) failure = close_error;
  // A hard link makes the finished file appear under its name in one step and fails when the
  // name is taken; the temporary name is removed whatever happened.
  bool placed = false;
  if (failure == 0) {
    if (::link(temp.c_str(), path.c_str()) == 0) {
      placed = true;
    } else if (errno != EEXIST) {
      failure = errno;
    }
  }
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    const int cleanup_error = errno;
    fail(cleanup_error, "Cannot remove", temp);
  }
  if (failure != 0) fail(failure, "Cannot write", path);
  return placed;
}

long start_program(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  if (argv.empty()) throw OsError("Cannot start a program without a path.");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The new program starts with no blocked signals and every signal at its default action,
  // whatever this process changed for itself.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // An empty folder: this process's working folder, as for any child.
  posix_spawn_file_actions_t actions;
  int rc = posix_spawn_file_actions_init(&actions);
  if (rc != 0) {
    posix_spawnattr_destroy(&attr);
    fail(rc, "Cannot start", argv[0]);
  }
  if (!folder.empty()) rc = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (rc == 0) rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) fail(rc, "Cannot start", argv[0]);
  return pid;
}

}  // namespace varn
