#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/error.h"
#include "support/temp_dir.h"
#include "ui/runctl/process_start.h"

namespace varn::ui {
namespace {

int wait_exit(long pid) {
  int status = 0;
  if (::waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StartProgramIn, RunsTheProgramInTheFolderWithExactlyItsArguments) {
  testing::TempDir dir;
  // One argument holding a blank and a shell character: a shell would have split or expanded it.
  const long pid = start_program_in({"/usr/bin/touch", "new file;*"}, dir.path());
  ASSERT_EQ(wait_exit(pid), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "new file;*"));
}

TEST(StartProgramIn, AProgramOrFolderThatIsNotThereIsAnOsError) {
  testing::TempDir dir;
  for (const auto& [program, folder] :
       {std::pair{std::string("/nonexistent/varnlo"), dir.path()},
        std::pair{std::string("/usr/bin/touch"), dir.path() / "gone"}}) {
    SCOPED_TRACE(program + " in " + folder.string());
    try {
      start_program_in({program, "x"}, folder);
      ADD_FAILURE() << "started";
    } catch (const OsError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot start " + program + ": ", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(start_program_in({}, dir.path()), OsError);
}

}  // namespace
}  // namespace varn::ui
