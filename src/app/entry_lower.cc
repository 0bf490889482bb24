// The entry of a build without the window layers: the import check runs as everywhere; every
// other start says that the window is not part of this build.
#include <iostream>

#include "app/entry.h"
#include "app/switches.h"
#include "varnlo/build_info.h"

namespace varn::app {

int run_entry(int argc, char** argv) {
  if (choose_branch(argc, argv) == StartBranch::kCheck) {
    std::cout << check_line(build::VERSION, build::TARGET) << std::flush;
    return 0;
  }
  std::cerr << "Varnlo's window is not available in this build; run with --check." << std::endl;
  return 1;
}

// This build has no owner of program threads and starts none: nothing can run at the end.
int end_process(int status) { return status; }

}  // namespace varn::app
