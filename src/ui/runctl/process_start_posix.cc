// Starting a program in a folder through posix_spawn.
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "ui/runctl/process_start.h"

extern char** environ;

namespace varn::ui {

long start_program_in(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  if (argv.empty()) throw OsError("Cannot start a program without a path.");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    throw_os_error(rc, "Cannot start " + argv[0] + ": " + std::strerror(rc) + ".");
  }
  posix_spawnattr_init(&attributes);
  // The child begins with no blocked signal and every signal at its default action, whatever this
  // process changed for its own threads.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int rc = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  if (rc == 0)
    rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw_os_error(rc, "Cannot start " + argv[0] + ": " + std::strerror(rc) + ".");
  return pid;
}

}  // namespace varn::ui
