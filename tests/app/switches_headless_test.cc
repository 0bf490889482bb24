#include "app/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varn::app {
namespace {

StartBranch branch_of(const std::vector<const char*>& argv) {
  return choose_branch(int(argv.size()), argv.data());
}

TEST(Switches, OnlyWholeArgumentsCountAndTheCheckWins) {
  struct Case {
    std::vector<const char*> argv;
    StartBranch branch;
  };
  const Case cases[] = {
      {{"varnlo"}, StartBranch::kNormal},
      {{"varnlo", "--check"}, StartBranch::kCheck},
      {{"varnlo", "--render-check"}, StartBranch::kRenderCheck},
      {{"varnlo", "--render-check", "--check"}, StartBranch::kCheck},
      {{"varnlo", "--check", "--render-check"}, StartBranch::kCheck},
      {{"varnlo", "--Check"}, StartBranch::kNormal},
      {{"varnlo", "--checkx"}, StartBranch::kNormal},
      {{"varnlo", "x--check"}, StartBranch::kNormal},
      {{"varnlo", "--check="}, StartBranch::kNormal},
      {{"varnlo", "--render"}, StartBranch::kNormal},
      {{"varnlo", "--RENDER-CHECK"}, StartBranch::kNormal},
      {{"varnlo", " --check"}, StartBranch::kNormal},
      // The program path is an argument like any other.
      {{"--check"}, StartBranch::kCheck},
      {{"--render-check", "other"}, StartBranch::kRenderCheck},
      {{"varnlo", "--migrate-from=/old", "--check"}, StartBranch::kCheck},
      {{}, StartBranch::kNormal},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.argv) shown += std::string("[") + a + "]";
    EXPECT_EQ(branch_of(c.argv), c.branch) << shown;
  }
}

TEST(Switches, CheckLineNamesVersionAndTarget) {
  EXPECT_EQ(check_line("1.19.22", "windows-x64"),
            "Varnlo import check passed. 1.19.22 windows-x64\n");
  // A build without a target ends the line in the space after the version.
  EXPECT_EQ(check_line("1.19.22", ""), "Varnlo import check passed. 1.19.22 \n");
}

}  // namespace
}  // namespace varn::app
