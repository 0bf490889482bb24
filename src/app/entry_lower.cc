// The entry of a build without the window layers: the import check runs as everywhere; every
// other start says that the window is not part of this build.
#include <cstdio>

#include "app/entry.h"
#include "app/switches.h"
#include "varnlo/build_info.h"

namespace varn::app {

int run_entry(int argc, char** argv) {
  if (choose_branch(argc, argv) == StartBranch::kCheck) {
    std::fputs(check_line(build::VERSION, build::TARGET).c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr, "Varnlo's window is not available in this build; run with --check.\n");
  return 1;
}

}  // namespace varn::app
